/*
 * Builds the two input lines of the host editor and copies their text to and from its form state.
 */
#include "zones/ui/primhost.h"

#include <QLineEdit>

#include "core/ui/qtprompter.h"

namespace vardolin::ui {

Tprimhostadd::Tprimhostadd(Workspace& ws, vardolin::TprimhostaddFields& form, QWidget* parent)
    : RecordEditorWindow(ws, form, "primhostadd", "Hosts", "Add/Modify Hosts", parent) {
    first = addField("first", "Host Name", "Enter the host name you wish to add.");
    second = addField("second", "IP Address assigned to Host Name:",
                      "Enter the IP number that corresponds to the host you are adding.");
    finishButtons();
}

void Tprimhostadd::writeFields() {
    first->setText(qs(form_.first));
    second->setText(qs(form_.second));
}

// The address is handed on as text: no parsing or range check takes place at this point.
void Tprimhostadd::readFields() {
    form_.first = ss(first->text());
    form_.second = ss(second->text());
}

}  // namespace vardolin::ui
