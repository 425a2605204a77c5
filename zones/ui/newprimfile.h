// Creating and deleting primary zones on screen: the "Create a new Primary
// Zone..." dialog, and PrimaryZoneCommands, which owns the windows of a zone's
// lifecycle (the new-zone dialog, the primary zone wizard, the top-level-domain
// list) and runs the "Domain Edit" commands New Primary, Delete Primary and
// Fast Add and the "Modify TLD/Extensions" menu entry.
//
// The main window makes one with installLifecycleCommands(ws, mainWindow): it
// shows its wizard for every zone that awaits it
// (ZoneNotifications::zoneAwaitsWizard) while it exists, and the main window
// connects its buttons to the command slots and `changed` to its own refresh.
#pragma once

#include <QDialog>
#include <QObject>

#include "zones/newprimfile.h"
#include "zones/wizprimzone.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vardolin::ui {

class Tprimarywiz;
class Ttldform;

// "Create a new Primary Zone..." (not modal; above the main window).
class Tcreatenewprim : public QDialog {
    Q_OBJECT
public:
    static constexpr std::string_view kCaption = "Create a new Primary Zone...";
    static constexpr std::string_view kPrompt = "Please enter a new Domain Name: (Zone)";
    static constexpr std::string_view kExample = "For example:  mycompany.com";
    static constexpr std::string_view kHint =
        "Enter in the name of the zone you wish this server to control as a Primary DNS Server. For example:  "
        "mycompany.com";

    Tcreatenewprim(Workspace& ws, vardolin::TcreatenewprimFields& state, QWidget* parent = nullptr);

    vardolin::TcreatenewprimFields& state() { return state_; }

    QLabel* Label1;  // the prompt
    QLabel* Label2;  // the example
    QLineEdit* newname;
    QPushButton* OKBtn;      // "Start Wizard"
    QPushButton* CancelBtn;  // "Cancel"

    // "New Primary": the dialog shown (not modal).
    void createprimwizClick();
    // "Start Wizard".
    void OKBtnClick();
    void CancelBtnClick();

    // Shows or hides the window as the logic holds the dialog, with its name.
    void showState();

signals:
    // "Start Wizard" may have changed the working state (a new zone, the
    // hidden "X" button made visible).
    void changed();

protected:
    void reject() override { CancelBtnClick(); }

private:
    Workspace& ws_;
    vardolin::TcreatenewprimFields& state_;
};

class PrimaryZoneCommands : public QObject {
    Q_OBJECT
public:
    PrimaryZoneCommands(Workspace& ws, QWidget* mainWindow);
    ~PrimaryZoneCommands() override;

    Workspace& workspace() { return ws_; }

    // The logic's state of the two lifecycle windows.
    vardolin::TcreatenewprimFields createState;
    vardolin::TprimarywizFields wizState;

    // Windows, made at start and reused (children of the main window).
    Tcreatenewprim* createnewprim;
    Tprimarywiz* primarywiz;
    Ttldform* tldform;

public slots:
    void createprimwizClick();  // "New Primary"
    void deleteprimClick();     // "Delete Primary" (and Delete on a zone node)
    void fastaddbtnClick();     // "Fast Add": the dialog made for this use, modal
    void ModifyTLD1Click();     // "Modify TLD/Extensions": the list, modal

signals:
    // A command changed the working state: the catalogue, the current zone,
    // the hidden "X" button (ws.main.Button1Visible).
    void changed();

private:
    Workspace& ws_;
    QWidget* mainWindow_;
    Subscription zoneAwaitsWizard_;
};

// Makes the lifecycle windows for the main window; the object is a child of
// `mainWindow`.
PrimaryZoneCommands* installLifecycleCommands(Workspace& ws, QWidget* mainWindow);

}  // namespace vardolin::ui
