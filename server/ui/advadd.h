// "Advanced Boot Options:" on the "Addl Properties" tab: the boot file's
// parameter directives (forwarders, options, transfer limits, xfrnets,
// bogusns), refreshed at every boot-file load and written by "Update"; and the
// entry dialog (Tadvancedadd) of its three "Add" buttons.
#pragma once

#include <QDialog>
#include <QGroupBox>

#include "server/advadd.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace vardolin::ui {

// The entry dialog: created when an "Add" button is pressed, shown modally and
// discarded when it closes. "Add" appends the entry to the opener's list when
// it passes the checks and closes; a refused entry stays in the edit.
class Tadvancedadd : public QDialog {
    Q_OBJECT
public:
    Tadvancedadd(Workspace& ws, BootOptions& target, vardolin::TadvancedaddFields kind, QWidget* parent = nullptr);

    vardolin::TadvancedaddFields state;  // `option` and the hidden `param`

    QLineEdit* option;
    QPushButton* Button1;  // "Add"
    QPushButton* Button2;  // "Cancel"

    void Button1Click();

private:
    Workspace& ws_;
    BootOptions& target_;
};

// The editor group. It runs refresh() whenever the boot options change
// (ServerNotifications::bootOptionsChanged) while it exists, so every
// boot-file load shows the file's parameters in it.
class BootOptionsPanel : public QGroupBox {
    Q_OBJECT
public:
    explicit BootOptionsPanel(Workspace& ws, QWidget* parent = nullptr);
    ~BootOptionsPanel() override;

    // The editor's contents as the logic holds them; the controls write into
    // it as they change.
    BootOptions state;

    QCheckBox* forwardonly;       // "Forward Only"
    QCheckBox* norecursion;       // "No Recursion"
    QCheckBox* querylog;          // "Query Log"
    QCheckBox* limittransfersin;  // "Limit Transfers-In"
    QLineEdit* transfersin;
    QCheckBox* limittransfersperns;  // "Limit-Xfers-Per-NS"
    QLineEdit* transfersns;
    QListWidget* xfrnetbox;  // "XFRNets"
    QPushButton* addxfnet;
    QPushButton* delxfrnet;
    QListWidget* bogusbox;  // "BogusNS"
    QPushButton* addbogusns;
    QPushButton* deletebogusns;
    QListWidget* forwardersbox;  // "Forwarders"
    QPushButton* addforwarder;
    QPushButton* deleteforwarder;
    QPushButton* saveit;  // "Update"

public slots:
    // Fills the editor from paramlines (what the boot file holds), dropping
    // the user's unsaved edits.
    void refresh();
    // The enabled state of "Update" only: a server is loaded and no long run
    // is in progress. Keeps the edits.
    void showCommands();

    void saveitClick();
    void addxfnetClick();
    void addbogusnsClick();
    void addforwarderClick();
    void delxfrnetClick();
    void deletebogusnsClick();
    void deleteforwarderClick();

signals:
    // "Update" wrote the boot file (and it was read back).
    void changed();
    // The editor was filled afresh from a boot-file load.
    void refreshed();

private:
    void showState();
    void showLists();
    void openEntryDialog(vardolin::TadvancedaddFields kind);

    Workspace& ws_;
    Subscription bootOptionsChanged_;
};

// The BIND 9 settings of the active server: where it listens, NOTIFY, its
// control channel and whether it runs as a system service. A change is stored
// (and named.conf written again) when a field is left or a box is clicked; a
// refused value goes back to the stored one. Shown afresh at every boot-file
// load (through the boot options editor's refresh).
class Bind9SettingsPanel : public QGroupBox {
    Q_OBJECT
public:
    Bind9SettingsPanel(Workspace& ws, BootOptionsPanel* bootOptions, QWidget* parent = nullptr);

    QLineEdit* listenaddress;
    QSpinBox* listenport;
    QCheckBox* notify;
    QLineEdit* rndcaddress;
    QSpinBox* rndcport;
    QLineEdit* rndckey;
    QCheckBox* systemservice;

public slots:
    // Shows the active server's stored settings; disabled while none is loaded.
    void refresh();

private:
    void apply(const char* field, const std::string& value);

    Workspace& ws_;
};

}  // namespace vardolin::ui
