#include "admin/ui/import.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "admin/import.h"
#include "admin/ui/newserver.h"
#include "core/ui/longwork.h"
#include "core/ui/qtprompter.h"
#include "core/workspace.h"
#include "server/ui/dirquest.h"

namespace vardolin::ui {

std::optional<std::string> askWindowsDirectory(Tdirectoryquest& dialog, std::string_view text) {
    // The dialog's one text label carries the question.
    if (auto* label = dialog.findChild<QLabel*>()) label->setText(qs(text));
    dialog.server->clear();
    dialog.adjustSize();
    centerOnScreen(&dialog);
    dialog.server->setFocus();
    // The import runs under the hourglass; the question gets the normal cursor.
    const bool overridden = QApplication::overrideCursor() != nullptr;
    if (overridden) QApplication::setOverrideCursor(Qt::ArrowCursor);
    dialog.exec();
    if (overridden) QApplication::restoreOverrideCursor();
    if (!dialog.imported()) return std::nullopt;
    return dialog.serverText();
}

void connectWindowsDirectoryQuestion(QtPrompter& prompter, Tdirectoryquest& dialog) {
    Tdirectoryquest* d = &dialog;
    prompter.setWindowsDirectoryDialog([d](std::string_view text) { return askWindowsDirectory(*d, text); });
}

void installServerImport(Workspace& ws, Tnewservfrm& wizard, Tdirectoryquest& dialog) {
    // An import reads (and copies) a whole server: it runs off the window's
    // thread, its questions on the window's.
    QWidget* window = &wizard;
    wizard.setImportHandler([window](Workspace& w, vardolin::TnewservfrmFields& wiz, bool copy) {
        bool imported = false;
        // The import undoes itself only through its own questions: no Cancel.
        LongWork::run(
            w, window, "Importing Server...", [&] { imported = vardolin::ImportServer(w, wiz, copy); }, false);
        return imported;
    });
    if (auto* qt = dynamic_cast<QtPrompter*>(&ws.prompter)) connectWindowsDirectoryQuestion(*qt, dialog);
}

}  // namespace vardolin::ui
