/*
 * Asks for the Windows directory of a server to import and closes with Accepted only when that
 * directory exists. The check runs on the "Import!" click, so a caller that sees imported() can
 * take the path from serverText() without testing for an empty text.
 */
#include "server/ui/dirquest.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/qtprompter.h"
#include "core/workspace.h"

namespace vardolin::ui {

Tdirectoryquest::Tdirectoryquest(Workspace& ws, QWidget* parent) : QDialog(parent), ws_(ws) {
    setObjectName("directoryquest");
    setWindowTitle("Specify Your Windows Dir.");
    setModal(true);
    setHelpTopic(this, 1090);

    auto* text = new QLabel("Please enter the windows directory of the server you would like to import.", this);
    text->setWordWrap(true);
    server = new QLineEdit(this);
    server->setObjectName("server");
    server->setToolTip("Enter the UNC pathname of the Windows Directory of the server you are importing.");
    BitBtn1 = new QPushButton("Import!", this);
    BitBtn1->setObjectName("BitBtn1");
    // Return in the edit presses this button, so it goes through the same check as a click.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton("Cancel", this);
    BitBtn2->setObjectName("BitBtn2");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(server);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn2);
    layout->addLayout(row);
    setFixedWidth(420);

    connect(BitBtn1, &QPushButton::clicked, this, &Tdirectoryquest::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

std::string Tdirectoryquest::serverText() const { return ss(server->text()); }

void Tdirectoryquest::BitBtn1Click() {
    const std::string text = serverText();
    // An empty text is refused before directoryExists() is asked. After a refusal the dialog stays
    // open with the text kept for correction.
    if (!text.empty() && ws_.directoryExists(text)) {
        accept();
        return;
    }
    ws_.prompter.message("That Windows directory could not be found.", "Re-Enter.");
}

}  // namespace vardolin::ui
