// "Fast Add": many primary zones at once. The dialog is made anew for each use
// on the logic's Tfastadd, shown modally and discarded. While GO runs, the
// label shows the running number and the dialog takes no further commands.
#pragma once

#include <QDialog>

#include "zones/fastsrc.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vardolin::ui {

class Tfastadd : public QDialog {
    Q_OBJECT
public:
    Tfastadd(Workspace& ws, vardolin::TfastaddFields& form, QWidget* parent = nullptr);
    ~Tfastadd() override;

    vardolin::TfastaddFields& form() { return form_; }
    bool running() const { return running_; }

    QLabel* Label1;        // "Adding Server " (+ the running number during GO)
    QListWidget* addthem;  // the collected zone names
    QLineEdit* newname;
    QPushButton* Add;
    QPushButton* GO;
    QPushButton* BitBtn1;  // "Cancel"

    void AddClick();
    void GOClick();

protected:
    // Cancel, Escape and the close box; not while GO runs.
    void reject() override;

private:
    void showState();
    void showLabel();

    Workspace& ws_;
    vardolin::TfastaddFields& form_;
    bool running_ = false;
};

// The "Fast Add" button: the logic's command, with a dialog made for this use
// (modal, a child of `parent`). False when the dialog did not open.
bool fastaddbtnClick(Workspace& ws, QWidget* parent);

}  // namespace vardolin::ui
