// "Modify Secondary" (Tcreasecform): a secondary zone's name and its list of
// master servers. Opened from the "Secondary Record" node of a zone in the
// secondary zone tree; while it is shown the main window takes no input.
#pragma once

#include <QDialog>

#include "reverse/secondary.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vardolin::revui {

class Tcreasecform : public QDialog {
    Q_OBJECT
public:
    static constexpr std::string_view kNameHint = "Enter the domain name you wish to create a secondary service for.";
    static constexpr std::string_view kIpCaption = "IP# of Primary or additional Master Server";
    static constexpr std::string_view kIpHint =
        "Enter the IP number of the Primary or additional master server from which this secondary will receive "
        "updates.";
    static constexpr std::string_view kListHint =
        "For added redundancy, you may point to multiple master servers.  This will allow you to get updates "
        "even if one Primary Server is down.";
    static constexpr std::string_view kAddHint = "Add a new master server to the list.";
    static constexpr std::string_view kDeleteHint = "Delete a master server from the list.";

    Tcreasecform(Workspace& ws, SecondaryTree& tree, QWidget* parent = nullptr);

    // A double-click on node `node` of TreeView2 (absolute index, -1 none);
    // on a "Secondary Record" node the dialog opens for its zone.
    void TreeView2DblClick(int node);
    // "Edit" of the tree's pop-up menu: the same for the node at the last
    // mouse position.
    void Edit3Click(int nodeAtLastPosition);

    // The dialog's fields as the logic holds them.
    vardolin::TcreasecformFields state;

    QLabel* Label1;
    QLineEdit* name;
    QLabel* Label2;
    QLineEdit* ipaddress;
    QListWidget* secondaryips;
    QPushButton* addsec;
    QPushButton* deletesec;
    QPushButton* Button1;  // "Cancel"
    QPushButton* BitBtn1;  // "Save"

    void addsecClick();
    void deletesecClick();
    void BitBtn1Click();
    void Button1Click();

signals:
    // "Save" wrote the zone's new line; its node in the tree model (root
    // position `root`) has the new name.
    void zoneSaved(int root);

protected:
    void reject() override { Button1Click(); }
    void hideEvent(QHideEvent* e) override;

private:
    void readFields();
    void showState();
    void present();

    Workspace& ws_;
    SecondaryTree& tree_;
};

}  // namespace vardolin::revui
