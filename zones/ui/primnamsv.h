// "Name Servers": the name-server (NS) record editor.
#pragma once

#include "zones/ui/editorframe.h"

namespace vardolin::ui {

class Tprimnameadd : public RecordEditorWindow<vardolin::TprimnameaddFields> {
    Q_OBJECT
public:
    Tprimnameadd(Workspace& ws, vardolin::TprimnameaddFields& form, QWidget* parent = nullptr);

    QLineEdit* second;  // "Enter a Server Name:"

protected:
    void writeFields() override;
    void readFields() override;
};

}  // namespace vardolin::ui
