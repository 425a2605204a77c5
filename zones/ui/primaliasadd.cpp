/*
 * Builds the two input lines of the alias editor and copies their text to and from its form state.
 */
#include "zones/ui/primaliasadd.h"

#include <QLineEdit>

#include "core/ui/qtprompter.h"

namespace vardolin::ui {

Tprimaliasaddform::Tprimaliasaddform(Workspace& ws, vardolin::TprimaliasaddformFields& form, QWidget* parent)
    : RecordEditorWindow(ws, form, "primaliasaddform", "Alias Records", "Add/Modify Alias", parent) {
    first = addField("first", "Alias",
                     "Enter the name of the ailias here.  For example, if you want WWW to actually point to "
                     "BEDROCK, you would enter WWW here.");
    second = addField("second", "Name to point Alias to:",
                      "Enter the actual name that the alias will point to.  For example, if WWW was to point to "
                      "BEDROCK, you would enter BEDROCK here.");
    finishButtons();
}

// Must cover the same fields as readFields, or a value would not be shown or typed text would be
// lost.
void Tprimaliasaddform::writeFields() {
    first->setText(qs(form_.first));
    second->setText(qs(form_.second));
}

// Nothing is checked here, so an empty line is passed on like other text.
void Tprimaliasaddform::readFields() {
    form_.first = ss(first->text());
    form_.second = ss(second->text());
}

}  // namespace vardolin::ui
