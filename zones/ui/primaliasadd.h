// "Alias Records": the alias (CNAME) record editor.
#pragma once

#include "zones/ui/editorframe.h"

namespace vardolin::ui {

class Tprimaliasaddform : public RecordEditorWindow<vardolin::TprimaliasaddformFields> {
    Q_OBJECT
public:
    Tprimaliasaddform(Workspace& ws, vardolin::TprimaliasaddformFields& form, QWidget* parent = nullptr);

    QLineEdit* first;   // "Alias"
    QLineEdit* second;  // "Name to point Alias to:"

protected:
    void writeFields() override;
    void readFields() override;
};

}  // namespace vardolin::ui
