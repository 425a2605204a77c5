/*
 * Builds the common window of the record editors and ties its closing to the logic's editing
 * state. A derived editor adds its fields and notes first and its buttons last, since each call
 * appends to the same vertical layout, and calls present for every opening. Cancel, the close box
 * and an accept after saving all end in done, which tells the logic only if it still has the
 * editor open.
 */
#include "zones/ui/editorframe.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/qtprompter.h"

namespace vardolin::ui {

EditorFrame::EditorFrame(Workspace& ws, const char* objectName, const QString& caption, const QString& headingText,
                         QWidget* parent)
    // A tool window above the main window. Not above every window: the
    // message boxes and pickers the checks show must come out on top of it.
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint), ws_(ws) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setWindowModality(Qt::ApplicationModal);
    body_ = new QVBoxLayout(this);
    // The window always takes the size its contents ask for, so the user cannot resize it.
    body_->setSizeConstraint(QLayout::SetFixedSize);
    heading = new QLabel(headingText, this);
    heading->setObjectName("heading");
    QFont f = heading->font();
    f.setPointSizeF(f.pointSizeF() * 1.25);
    heading->setFont(f);
    body_->addWidget(heading);
    body_->addSpacing(4);
}

QLineEdit* EditorFrame::addField(const char* name, const QString& label, const QString& hint) {
    auto* l = new QLabel(label, this);
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMinimumWidth(300);
    if (!hint.isEmpty()) {
        e->setToolTip(hint);
        e->setStatusTip(hint);
    }
    l->setBuddy(e);
    body_->addWidget(l);
    body_->addWidget(e);
    body_->addSpacing(2);
    return e;
}

QLabel* EditorFrame::addNote(const QString& text) {
    auto* l = new QLabel(text, this);
    l->setWordWrap(true);
    body_->addWidget(l);
    return l;
}

void EditorFrame::addButtons(const char* saveName, bool withDelete) {
    auto* row = new QHBoxLayout;
    saveButton = new QPushButton("Save", this);
    saveButton->setObjectName(saveName);
    saveButton->setDefault(true);
    row->addWidget(saveButton);
    if (withDelete) {
        delprimns = new QPushButton("Delete", this);
        delprimns->setObjectName("delprimns");
        // Push buttons in a dialog are autoDefault and would take over the Enter key when focused;
        // switching that off here and on Cancel leaves Save as the default.
        delprimns->setAutoDefault(false);
        row->addWidget(delprimns);
    }
    cancelbtn = new QPushButton("Cancel", this);
    cancelbtn->setObjectName("cancelbtn");
    cancelbtn->setAutoDefault(false);
    row->addWidget(cancelbtn);
    body_->addSpacing(6);
    body_->addLayout(row);
    connect(cancelbtn, &QPushButton::clicked, this, &QDialog::reject);
}

void EditorFrame::present() {
    adjustSize();
    centerOnScreen(this);
    show();
    raise();
    activateWindow();
    // Each opening starts on the first field that takes input, its text
    // selected, whatever had the focus when the window last closed.
    for (QLineEdit* e : findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
        // The fields come in the order they were added. isHidden is true just for a field hidden
        // explicitly, so an editor can hide the ones that do not apply.
        if (e->isHidden() || !e->isEnabled() || e->isReadOnly()) continue;
        e->setFocus(Qt::OtherFocusReason);
        e->selectAll();
        break;
    }
}

// After a save or delete the logic has already hidden the editor, editing() is false and nothing
// is cancelled. If the user closes the window it is still true, and closedByUser runs before the
// dialog goes.
void EditorFrame::done(int r) {
    if (editing()) closedByUser();
    QDialog::done(r);
}

}  // namespace vardolin::ui
