// The "Utilities" tab of the main window: the pages "Finger", "NS LookUp",
// "Ping" and "Who IS?". Each page shows the state of its logic object, reads
// its fields on a click and calls the logic; a short timer hands the network
// clients their events while a connection or a name lookup is under way.
#pragma once

#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

#include "core/workspace.h"
#include "netutil/finger.h"
#include "netutil/nslookup.h"
#include "netutil/ping.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;

namespace vardolin::netui {

class UtilitiesPanel : public QWidget {
    Q_OBJECT
public:
    explicit UtilitiesPanel(Workspace& ws, QWidget* parent = nullptr);
    ~UtilitiesPanel() override;

    // The pages' tab control ("UtilityTabs").
    QTabWidget* utilityTabs;

    // "Finger"
    QLabel* fingerlabel;
    QLineEdit* tHost;
    QPushButton* finger;  // "Find"
    QLineEdit* fingerport;
    QPlainTextEdit* lresponse;

    // "Who IS?"
    QLabel* whoislabel;
    QLineEdit* tDomain;
    QPushButton* bLookUp;  // "Find"
    QLineEdit* whoisserver;
    QLineEdit* whoisport;
    QPlainTextEdit* mResponse;

    // "NS LookUp"
    QLineEdit* nslooknameserver;
    QLineEdit* nslookport;
    QLineEdit* nslookdomain;
    QComboBox* nslookrecords;
    QLineEdit* nstimeout;
    QLabel* nslookcaption;
    QPlainTextEdit* nslookmemo;
    QPushButton* nslookgo;  // "Lookup"
    QTimer* nslooktimer;

    // "Ping"
    QLabel* lbl_host;
    QLineEdit* pingname;
    QLineEdit* numpings;
    QPushButton* pingstart;  // "Ping"
    QPushButton* pingstop;   // "Stop"
    QPlainTextEdit* pingdisplay;

    // The logic behind the pages.
    Tfingerpage& fingerPage() { return *finger_; }
    Twhoispage& whoisPage() { return *whois_; }
    Tnslookpage& nslookPage() { return *nslook_; }
    Tpingpage& pingPage() { return *ping_; }

public slots:
    void fingerClick();
    void bLookUpClick();
    void nslookgoClick();
    void nslooktimerTimer();
    void pingstartClick();
    void pingstopClick();

    // Shows the state of every page.
    void refresh();
    // Shows where the pages connect (the settings of ws.network); when the
    // active server has changed and it has an address of its own, NS LookUp
    // is pointed at that address and port.
    void showSettings();
    // Hands the settings of ws.network to the pages.
    void applySettings();

private:
    struct MemoView {
        QPlainTextEdit* edit = nullptr;
        const MemoLines* lines = nullptr;
        uint64_t generation = ~uint64_t(0);
        size_t shown = 0;
        void sync();
    };

    QWidget* buildFinger();
    QWidget* buildWhois();
    QWidget* buildNsLookup();
    QWidget* buildPing();

    void refreshFinger();
    void refreshWhois();
    void refreshNsLookup();
    void refreshPing();
    void applyNsLookTimer();

    // Starts the event timer while any client has something under way.
    void keepPolling();
    void pollClients();

    Workspace& ws_;
    std::unique_ptr<Tfingerpage> finger_;
    std::unique_ptr<Twhoispage> whois_;
    std::unique_ptr<Tnslookpage> nslook_;
    std::unique_ptr<Tpingpage> ping_;
    MemoView lresponseView_, mResponseView_, nslookmemoView_, pingdisplayView_;
    QTimer* pollTimer_;
    std::string shownServer_;  // the active server showSettings() last saw
};

}  // namespace vardolin::netui
