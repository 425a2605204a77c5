// The main window: six tabs, the main menu and the status bar. It owns the
// working state and the windows created at start-up.
#pragma once

#include <filesystem>

#include <QMainWindow>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/workspace.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLCDNumber;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableWidget;
class QTreeWidget;

namespace vardolin::revui {
class SecondaryZonesPanel;
class SecondaryReversePanel;
}  // namespace vardolin::revui

namespace vardolin::netui {
class UtilitiesPanel;
}  // namespace vardolin::netui

namespace vardolin::ui {

class HelpSystem;
class KeyboardAccess;
class PrimaryZonesPanel;
class PrimaryZoneCommands;
class ServerOperations;
class PrimaryTreeView;
class Tmapdialog;
class Tmapprocess;
class Tdirectoryquest;
class Tnewservfrm;
class Tdeleteserverfrm;

// The program's working folder: the per-user data folder
// ($XDG_DATA_HOME/vardolin), made private to the user. Never the program's own
// folder, which another account may be able to write or read.
std::filesystem::path workingFolder();

class Tdnsmain : public QMainWindow {
    Q_OBJECT
public:
    explicit Tdnsmain(Prompter& prompter, QWidget* parent = nullptr);
    ~Tdnsmain() override;

    Workspace& workspace() { return ws_; }

    // The start-up steps run when the window is first shown (once).
    void FormShow();
    bool formShown() const { return formShown_; }

    // Shows the working state in every control.
    void refresh();

    void setStatusText(std::string_view text);
    QString statusText() const;

    HelpSystem& help() { return *help_; }
    Tmapdialog& mapdialog() { return *mapdialog_; }
    Tmapprocess& mapprocess() { return *mapprocess_; }
    Tdirectoryquest& directoryquest() { return *directoryquest_; }

    // "Server Info" tab.
    QComboBox* servercombobox;
    QLabel* servername;
    QLabel* path;
    QLabel* inifile;
    QPushButton *AddServerBtn, *DeleteServerBtn, *StopServerBtn, *StartServerBtn, *ReloadDBBtn, *ServerStatusBtn,
        *ViewDataBaseBtn, *ViewStatsBtn;
    QTableWidget* primarygrid;
    QTableWidget* secondarygriddisplay;

    // "Domain Edit" tab.
    PrimaryZonesPanel* primaryZones;
    PrimaryZoneCommands* zoneCommands;
    ServerOperations*
        serverOps;  // server commands, viewer, root cache, backup and restore  // New Primary, Delete Primary, Fast Add, TLD list
    revui::SecondaryZonesPanel* secondaryZones;
    PrimaryTreeView* TreeView1;
    QTreeWidget* TreeView2;
    QLCDNumber *numprim, *numsec;
    QPushButton *primtreesort, *sectreesort, *gotoprim, *gotosec;
    QLineEdit *gotofield, *gotosecfield;
    QSplitter* zoneSplitter;
    QPushButton *createprimwiz, *fastaddbtn, *deleteprim, *revmap, *createsecwiz, *deletesecondarybtn,
        *updatechangesbtn, *Button1;

    // "Addl Properties" tab.
    QGroupBox* cacheGroup;
    QPlainTextEdit* richedit1;
    QPushButton* retrieve;
    QGroupBox* bootOptionsGroup;
    QPushButton* saveit;
    revui::SecondaryReversePanel* secondaryReverse;
    QListWidget* secrevdisplay;
    QPushButton *addreversebtn, *deletereversebtn;

    // "InterNic Registration" and "Utilities" tabs: their sub-tabs.
    QTabWidget* registrationTabs;
    QTabWidget* utilityTabs;
    netui::UtilitiesPanel* utilities_ = nullptr;

    // "Setup" tab.
    QLineEdit* emailaddr;
    QCheckBox* autoback;
    QLineEdit* defaultsecondary;
    QLineEdit *nicmailto, *nicserver, *nicaddr, *nicname;
    QLineEdit* nicport;
    QCheckBox* nictls;
    QLineEdit *defaultserial, *defaultrefresh, *defaultretry, *defaultexpire, *defaultminimum;
    QPushButton* savedefaultserver;
    QTableWidget* drivegrid;
    QComboBox* driveletter;
    QLineEdit* drivefolder;
    QPushButton *drivebrowse, *driveset, *driveremove;

    QTabWidget* PageControl1;

    // Main menu.
    QAction *Exit1, *AddServer1, *DeleteSelected1, *StopServer1, *StartServer1, *ReloadDatabase1, *RestartServer1,
        *ViewDatabase1, *ViewStatistics1, *GetCacheFile1, *BackupServer1, *RestoreServer1, *ResetDomainDefaults1,
        *ModifyTLD1, *ResetReverseMapping1, *Help1, *QuenforWebsite1, *HomePage1, *About1, *Dbug;

signals:
    // The window has closed; the program ends.
    void closed();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SetupField {
        QLineEdit* edit;
        std::string TdnsmainFields::*field;
    };

    QWidget* buildServerInfo();
    QWidget* buildDomainEdit();
    QWidget* buildAddlProperties();
    QWidget* buildRegistration();
    QWidget* buildUtilities();
    QWidget* buildSetup();
    QWidget* buildDriveEditor();
    void buildMenu();
    void connectServerOperations();
    void connectServerAdministration();
    QLineEdit* setupEdit(const char* name, std::string TdnsmainFields::*field);
    void restorePlacement();
    void storePlacement();

    void refreshServerInfo();
    void refreshCommands();
    void refreshSetup();
    void refreshDrives();

    void servercomboboxChange(const QString& text);
    void savedefaultserverClick();
    void soaFieldExit(QLineEdit* edit);
    void drivegridClick(int row);
    void drivebrowseClick();
    void drivesetClick();
    void driveremoveClick();
    void Exit1Click();
    void ResetDomainDefaults1Click();
    void Help1Click();
    void About1Click();
    void DbugClick();

    Workspace ws_;
    std::vector<SetupField> setupFields_;
    std::unique_ptr<HelpSystem> help_;
    std::unique_ptr<KeyboardAccess> keyboard_;
    std::unique_ptr<Tmapdialog> mapdialog_;
    std::unique_ptr<Tmapprocess> mapprocess_;
    std::unique_ptr<Tdirectoryquest> directoryquest_;
    Tnewservfrm* newservfrm_ = nullptr;  // the New Server Wizard, reused
    Tdeleteserverfrm* deleteserverfrm_ = nullptr;
    QLabel* statusPanel_ = nullptr;
    bool formShown_ = false;
    bool formShowQueued_ = false;
    bool exiting_ = false;
    bool refreshing_ = false;
};

}  // namespace vardolin::ui
