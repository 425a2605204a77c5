/*
 * Builds the name and priority lines of the mail-server editor and copies their text to and from
 * its form state.
 */
#include "zones/ui/primmailsv.h"

#include <QLineEdit>

#include "core/ui/qtprompter.h"

namespace vardolin::ui {

Tprimmailadd::Tprimmailadd(Workspace& ws, vardolin::TprimmailaddFields& form, QWidget* parent)
    : RecordEditorWindow(ws, form, "primmailadd", "Mail Servers", "Add/Modify Mail Server", parent) {
    second = addField("second", "Name", "Enter the name of the mail server.");
    value = addField("value", "Priority Level (between 0 and 65535)",
                     "Set the priority level.  Lower numbers are higher priority.  Example, 10 is higher priority "
                     "than 20.");
    addNote("Priortiy level can be any number.  Lower numbers = Higher Priority");
    finishButtons();
}

void Tprimmailadd::writeFields() {
    second->setText(qs(form_.second));
    value->setText(qs(form_.value));
}

// The priority stays text on its way to the form: "10" is stored as those two characters, and no
// number is parsed here.
void Tprimmailadd::readFields() {
    form_.second = ss(second->text());
    form_.value = ss(value->text());
}

}  // namespace vardolin::ui
