// "Secondary Reverse Mapping Only:" on the "Addl Properties" tab: the list of
// secondary reverse zone declarations (secrevdisplay) with "Add", which opens
// "Specify IPs to be Serviced", and "Delete ". Also the "Reset Reverse
// Mapping" command of the "Utilities" menu.
#pragma once

#include <QGroupBox>

#include "core/workspace.h"

class QListWidget;
class QPushButton;

namespace vardolin::revui {

class Treverseip;

class SecondaryReversePanel : public QGroupBox {
    Q_OBJECT
public:
    explicit SecondaryReversePanel(Workspace& ws, QWidget* parent = nullptr);

    Treverseip& reverseip() { return *reverseip_; }

    QListWidget* secrevdisplay;
    QPushButton* addreversebtn;     // "Add"
    QPushButton* deletereversebtn;  // "Delete "

public slots:
    // Shows secrevdisplay and the buttons' enabled state.
    void refresh();

    void addreversebtnClick();
    void secrevdisplayClick(int index);
    void deletereversebtnClick();

signals:
    // The declarations in the boot file changed (and it was reloaded).
    void changed();

private:
    Workspace& ws_;
    Treverseip* reverseip_;
};

// "Reset Reverse Mapping": empties and stores the exclusion list, tells the
// user, and closes `mainWindow`, which ends the program.
void ResetReverseMapping1Click(Workspace& ws, QWidget* mainWindow);

}  // namespace vardolin::revui
