// "Mail Servers": the mail-server (MX) record editor.
#pragma once

#include "zones/ui/editorframe.h"

namespace vardolin::ui {

class Tprimmailadd : public RecordEditorWindow<vardolin::TprimmailaddFields> {
    Q_OBJECT
public:
    Tprimmailadd(Workspace& ws, vardolin::TprimmailaddFields& form, QWidget* parent = nullptr);

    QLineEdit* second;  // "Name"
    QLineEdit* value;   // "Priority Level (between 0 and 65535)"

protected:
    void writeFields() override;
    void readFields() override;
};

}  // namespace vardolin::ui
