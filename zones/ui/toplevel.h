// "Top Level Domain and Country Support": the known top-level domains, with
// the user's additions. Made at start and reused, shown modally; the list
// shows ws.tldform.toplist, the edit and the selection are copied into the
// logic before each button.
#pragma once

#include <QDialog>

#include "zones/toplevel.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vardolin::ui {

class Ttldform : public QDialog {
    Q_OBJECT
public:
    explicit Ttldform(Workspace& ws, QWidget* parent = nullptr);

    QLabel* Label1;
    QListWidget* toplist;
    QPushButton* add;  // "Add TLD / Extension"
    QLabel* Label2;
    QLineEdit* toadd;      // "Enter a new TLD/Ext. here."
    QPushButton* BitBtn1;  // "Delete TLD/Extension"
    QPushButton* BitBtn2;  // "Close"

    // The logic's show and the lists on screen (the window itself not yet
    // shown); ModifyTLD1Click does this and then runs the dialog modally.
    void FormShow();
    void ModifyTLD1Click();

    void addClick();
    void BitBtn1Click();
    void BitBtn2Click();

protected:
    void reject() override { BitBtn2Click(); }

private:
    void readFields();
    void showState();

    Workspace& ws_;
};

}  // namespace vardolin::ui
