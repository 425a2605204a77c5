/*
 * Edits the responsible-person state kept in the workspace instead of a form struct passed in.
 * showEditor fills the lines; SaveClick reads them back and runs the save logic, whose `visible`
 * flag then decides between closing and showing the texts again.
 */
#include "zones/ui/primresppers.h"

#include <QLabel>
#include <QLineEdit>

#include "core/ui/qtprompter.h"
#include "zones/soa.h"

namespace vardolin::ui {

Tprimperson::Tprimperson(Workspace& ws, QWidget* parent)
    : EditorFrame(ws, "primperson", "Responsible Person", "Responsible Person", parent) {
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    first = addField(
        "first", "Persons Name with no spaces:", "Enter the name of the person who is responsible for this server.");
    second = addField("second", "E-Mail Address:", "Enter the e-mail address.");
    third = addField("third",
                     "Contact Info:", "Enter up to 100 characters of contact or other info that may be important.");
    addButtons("Save", true);
    Save = saveButton;
    connect(Save, &QPushButton::clicked, this, &Tprimperson::SaveClick);
    connect(delprimns, &QPushButton::clicked, this, &Tprimperson::delprimnsClick);
}

void Tprimperson::writeFields() {
    const auto& f = ws_.primperson;
    first->setText(qs(f.first));
    second->setText(qs(f.second));
    third->setText(qs(f.third));
    delprimns->setEnabled(f.delprimnsEnabled);
}

void Tprimperson::readFields() {
    auto& f = ws_.primperson;
    f.first = ss(first->text());
    f.second = ss(second->text());
    f.third = ss(third->text());
}

void Tprimperson::showEditor() {
    writeFields();
    present();
}

// Two separate results count here: the return value says whether to emit `changed`, and `visible`
// says whether to close. If the editor stays open, the lines are refilled from the state.
void Tprimperson::SaveClick() {
    readFields();
    if (ResponsibleSave(ws_)) emit changed();
    if (!ws_.primperson.visible) accept();
    else writeFields();
}

// Typed text is not read back, so a deletion does not carry unsaved edits into the state.
void Tprimperson::delprimnsClick() {
    if (ResponsibleDelete(ws_)) emit changed();
    if (!ws_.primperson.visible) accept();
}

void Tprimperson::closedByUser() { ResponsibleClose(ws_); }

bool Tprimperson::editing() const { return ws_.primperson.visible; }

}  // namespace vardolin::ui
