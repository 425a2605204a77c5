// "Hosts": the host-address (A) record editor.
#pragma once

#include "zones/ui/editorframe.h"

namespace vardolin::ui {

class Tprimhostadd : public RecordEditorWindow<vardolin::TprimhostaddFields> {
    Q_OBJECT
public:
    Tprimhostadd(Workspace& ws, vardolin::TprimhostaddFields& form, QWidget* parent = nullptr);

    QLineEdit* first;   // "Host Name"
    QLineEdit* second;  // "IP Address assigned to Host Name:"

protected:
    void writeFields() override;
    void readFields() override;
};

}  // namespace vardolin::ui
