/*
 * Builds the one-line name-server editor and copies its text to and from its form state.
 */
#include "zones/ui/primnamsv.h"

#include <QLineEdit>

#include "core/ui/qtprompter.h"

namespace vardolin::ui {

Tprimnameadd::Tprimnameadd(Workspace& ws, vardolin::TprimnameaddFields& form, QWidget* parent)
    : RecordEditorWindow(ws, form, "primnameadd", "Name Servers", "Name Servers", parent) {
    // The last argument is the hint, left empty for this field.
    second = addField("second", "Enter a Server Name:", {});
    finishButtons();
}

void Tprimnameadd::writeFields() { second->setText(qs(form_.second)); }

void Tprimnameadd::readFields() { form_.second = ss(second->text()); }

}  // namespace vardolin::ui
