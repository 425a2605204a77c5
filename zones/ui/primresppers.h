// "Responsible Person": the editor of one RP record with its TXT record. Its
// state is ws.primperson.
#pragma once

#include "zones/ui/editorframe.h"

namespace vardolin::ui {

class Tprimperson : public EditorFrame {
    Q_OBJECT
public:
    explicit Tprimperson(Workspace& ws, QWidget* parent = nullptr);

    // Shows the editor as OpenResponsible or NewResponsible left it.
    void showEditor();

    void SaveClick();
    void delprimnsClick();

    QLineEdit* first;   // "Persons Name with no spaces:"
    QLineEdit* second;  // "E-Mail Address:"
    QLineEdit* third;   // "Contact Info:"
    QPushButton* Save;

protected:
    void closedByUser() override;
    bool editing() const override;

private:
    void writeFields();
    void readFields();
};

}  // namespace vardolin::ui
