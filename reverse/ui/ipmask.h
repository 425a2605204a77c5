// "Specify IPs to be Serviced" (Treverseip): declares secondary reverse zones
// for address blocks whose reverse data another server holds. The entries made
// since the dialog was opened reach the boot file only through "Save".
#pragma once

#include <QDialog>

#include "reverse/ipmask.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vardolin::revui {

class Treverseip : public QDialog {
    Q_OBJECT
public:
    explicit Treverseip(Workspace& ws, QWidget* parent = nullptr);

    // Shows the dialog with both lists empty; the main window takes no input
    // while it is open.
    void FormShow();

    // The dialog's lists and fields as the logic holds them.
    vardolin::TreverseipFields state;

    QListWidget* display;
    QLabel* Label1;
    QLineEdit* fromip;
    QLabel* Label2;
    QLineEdit* toip;
    QLabel* Label3;
    QLineEdit* primip;
    QPushButton* Button1;  // "Add"
    QPushButton* Delete;   // "Delete" (the form's `delete`)
    QPushButton* Button2;  // "Save"

    void displayClick(int index);
    void Button1Click();
    void deleteClick();
    void Button2Click();

signals:
    // "Save" added the declarations to the boot file and reloaded it.
    void saved();

protected:
    void hideEvent(QHideEvent* e) override;

private:
    void readFields();
    void showState();

    Workspace& ws_;
};

}  // namespace vardolin::revui
