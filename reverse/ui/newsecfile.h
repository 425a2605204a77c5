// "Create a new Secondary Zone" (Tcreatenewsec): two pages, the zone name and
// then the address of its master server. While it is shown the main window
// takes no input.
#pragma once

#include <QDialog>

#include "reverse/secondary.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace vardolin::revui {

class Tcreatenewsec : public QDialog {
    Q_OBJECT
public:
    Tcreatenewsec(Workspace& ws, SecondaryTree& tree, QWidget* parent = nullptr);

    // Shows the dialog: the name cleared, defaultsecondary offered as the
    // master, page "One".
    void FormShow();

    // The dialog's fields as the logic holds them.
    vardolin::TcreatenewsecFields state;

    QStackedWidget* Notebook1;
    // Page "One".
    QLabel* Label1;
    QLineEdit* newname;
    QLabel* Label3;
    QPushButton* Button1;  // "Next"
    QPushButton* Button3;  // "Cancel"
    // Page "Two".
    QLabel* Label2;
    QLineEdit* ipone;
    QPushButton* OKBtn;    // "Done"
    QPushButton* Button2;  // "Cancel"

    void Button1Click();
    void Button3Click();
    void Button2Click();
    void OKBtnClick();

signals:
    // A zone was added to the boot file; the catalogue and the tree model are rebuilt.
    void zoneCreated();

protected:
    void reject() override { Button3Click(); }
    void hideEvent(QHideEvent* e) override;

private:
    void readFields();
    void showState();

    Workspace& ws_;
    SecondaryTree& tree_;
};

}  // namespace vardolin::revui
