/*
 * Builds a tab with four network tools and keeps its widgets in step with the page objects that do
 * the work. A click copies the field texts into the page object, runs its handler and refreshes;
 * the object's changed callback triggers the same refresh while a handler is still running.
 * Servers and ports live in ws_.network, and applySettings() hands them on. One timer polls the
 * finger, whois and ping clients while they are busy; a second follows the enabled flag and
 * interval that the NS lookup page object sets.
 */
#include "netutil/ui/utilitiespanel.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "core/ui/qtprompter.h"
#include "server/namedconf.h"

namespace vardolin::netui {

using ui::qs;
using ui::ss;

namespace {

QFont courierNew() {
    QFont f("Courier New");
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);  // where "Courier New" is missing, a fixed-pitch substitute
    return f;
}

// A memo with both scroll bars, lines never wrapped.
QPlainTextEdit* memo(const char* name, bool readOnly, bool courier) {
    // Created without a parent, like the widgets of the helpers below; the layout it is added to
    // gives it one, which then deletes it.
    auto* m = new QPlainTextEdit;
    m->setObjectName(name);
    m->setReadOnly(readOnly);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (courier) m->setFont(courierNew());
    return m;
}

QLineEdit* edit(const char* name, const char* text = "") {
    auto* e = new QLineEdit(text);
    e->setObjectName(name);
    return e;
}

QPushButton* button(const char* name, const char* caption) {
    auto* b = new QPushButton(caption);
    b->setObjectName(name);
    return b;
}

// A port field: whole numbers from 1 to 65535; what is typed goes to `port`
// while it is one.
QLineEdit* portEdit(const char* name, int* port, QObject* owner, std::function<void()> taken) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    // The validator belongs to the field and is deleted with it. It tolerates unfinished input
    // such as an empty field, so the handler below checks the range itself.
    e->setValidator(new QIntValidator(1, 65535, e));
    // Room for six digits, one more than the longest port number, plus 16 pixels.
    e->setMaximumWidth(e->fontMetrics().horizontalAdvance("000000") + 16);
    // textEdited is sent for typing but not for setText(), so filling the field from the settings
    // does not write back to them. The handler keeps the bare pointer, so the port variable must
    // outlive the field.
    QObject::connect(e, &QLineEdit::textEdited, owner, [port, taken](const QString& t) {
        bool ok = false;
        const int n = t.toInt(&ok);
        // Typing 8080 into an empty field stores 8, 80, 808 and 8080 in turn. Emptying the field
        // leaves the last valid port in place.
        if (ok && n >= 1 && n <= 65535) *port = n;
        taken();
    });
    return e;
}

void showText(QLineEdit* e, const QString& text) {
    // setText() moves the cursor to the end and drops the undo history, so an unchanged field is
    // left alone.
    if (e->text() != text) e->setText(text);
}

// A label that moves the focus to its field with its mnemonic.
QLabel* buddyLabel(const char* caption, QWidget* field) {
    auto* l = new QLabel(caption);
    l->setBuddy(field);
    return l;
}

QLabel* label(const char* name, std::string_view caption) {
    auto* l = new QLabel(qs(caption));
    l->setObjectName(name);
    return l;
}

// A label that changes between its caption and `other` keeps one width, so
// the edit beside it does not move.
void keepWidthFor(QLabel* l, std::string_view other) {
    // Measures the text the label holds now, so this has to be called while it still shows its
    // caption.
    const QFontMetrics fm(l->font());
    l->setMinimumWidth(std::max(fm.horizontalAdvance(l->text()), fm.horizontalAdvance(qs(other))) + 2);
}

// A line received as CR LF but split at LF keeps its CR; the memo shows the
// text without it.
QString displayText(const std::string& line) {
    if (!line.empty() && line.back() == '\r') return qs(std::string_view(line).substr(0, line.size() - 1));
    return qs(line);
}

}  // namespace

void UtilitiesPanel::MemoView::sync() {
    // A different generation means the shown text can no longer just be extended, so it is rebuilt
    // whole. The view starts with the largest uint64_t value, which makes the first sync take this
    // path for an ordinary generation number.
    if (generation != lines->generation) {
        generation = lines->generation;
        QString all;
        for (size_t i = 0; i < lines->lines.size(); ++i) {
            if (i) all += '\n';
            all += displayText(lines->lines[i]);
        }
        if (lines->lines.empty()) edit->clear();
        else edit->setPlainText(all);
        shown = lines->lines.size();
        return;
    }
    // Needed because appendPlainText() would add a blank line even for an empty string.
    if (shown >= lines->lines.size()) return;
    // Whatever came since the last refresh goes in as one piece.
    QString added;
    for (size_t i = shown; i < lines->lines.size(); ++i) {
        if (i > shown) added += '\n';
        added += displayText(lines->lines[i]);
    }
    shown = lines->lines.size();
    edit->appendPlainText(added);
}

// The order matters here. The page objects exist before the builders run, because buildNsLookup()
// reads from one and the port handlers reach them through applySettings(). The memo views can be
// bound only once the builders have created the edits, and refresh() needs the bound views.
UtilitiesPanel::UtilitiesPanel(Workspace& ws, QWidget* parent)
    : QWidget(parent),
      ws_(ws),
      finger_(std::make_unique<Tfingerpage>(ws)),
      whois_(std::make_unique<Twhoispage>(ws)),
      nslook_(std::make_unique<Tnslookpage>()),
      ping_(std::make_unique<Tpingpage>(ws)) {
    setObjectName("UtilitiesPanel");

    utilityTabs = new QTabWidget(this);
    utilityTabs->setObjectName("UtilityTabs");
    utilityTabs->addTab(buildFinger(), "Finger");
    utilityTabs->addTab(buildNsLookup(), "NS LookUp");
    utilityTabs->addTab(buildPing(), "Ping");
    utilityTabs->addTab(buildWhois(), "Who IS?");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(utilityTabs);

    // Both pointers are borrowed: the edit belongs to the widget tree and the lines to the page
    // object. The assignment also resets generation and shown to their starting values.
    lresponseView_ = {lresponse, &finger_->lresponse};
    mResponseView_ = {mResponse, &whois_->mResponse};
    nslookmemoView_ = {nslookmemo, &nslook_->nslookmemo};
    pingdisplayView_ = {pingdisplay, &ping_->pingdisplay};

    finger_->beep = [] { QApplication::beep(); };
    whois_->beep = [] { QApplication::beep(); };
    finger_->changed = [this] { refreshFinger(); };
    whois_->changed = [this] { refreshWhois(); };
    nslook_->changed = [this] { refreshNsLookup(); };
    ping_->changed = [this] { refreshPing(); };

    // Created stopped and without an interval; applyNsLookTimer() supplies one with each start.
    nslooktimer = new QTimer(this);
    nslooktimer->setObjectName("nslooktimer");
    connect(nslooktimer, &QTimer::timeout, this, &UtilitiesPanel::nslooktimerTimer);

    pollTimer_ = new QTimer(this);
    // Not started here: the click handlers and keepPolling() do that when there is something to
    // poll for.
    pollTimer_->setInterval(20);
    connect(pollTimer_, &QTimer::timeout, this, &UtilitiesPanel::pollClients);

    refresh();
    // Ends in applySettings(), so the page objects have their ports and the whois server before
    // the first click.
    showSettings();
}

UtilitiesPanel::~UtilitiesPanel() {
    // The pages' callbacks point into this window.
    finger_->changed = nullptr;
    // The page objects are destroyed as members after this body has run. An empty callback is what
    // Tpingpage::notify() tests for before it calls.
    whois_->changed = nullptr;
    nslook_->changed = nullptr;
    ping_->changed = nullptr;
}

// ---------------------------------------------------------------------------
// Building

QWidget* UtilitiesPanel::buildFinger() {
    // Has no parent until the constructor passes it to addTab(), which takes it over.
    auto* page = new QWidget;
    page->setObjectName("FingerPage");
    fingerlabel = label("fingerlabel", Tfingerpage::kLabel);
    keepWidthFor(fingerlabel, Tfingerpage::kProcessing);
    tHost = edit("tHost");
    tHost->setToolTip(qs(Tfingerpage::kHint));
    finger = button("finger", "Find");
    finger->setDefault(true);
    // A typed port lands in ws_.network first; the callback then copies it to the page object, so
    // the next query uses it without a separate confirmation.
    fingerport = portEdit("fingerport", &ws_.network.fingerPort, this, [this] { applySettings(); });
    fingerport->setToolTip("The port of the finger service (79 unless the host uses another).");
    lresponse = memo("lresponse", false, false);

    auto* row = new QHBoxLayout;
    row->addWidget(fingerlabel);
    row->addWidget(tHost, 1);
    row->addWidget(buddyLabel("Po&rt:", fingerport));
    row->addWidget(fingerport);
    row->addWidget(finger);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addWidget(lresponse, 1);

    connect(finger, &QPushButton::clicked, this, &UtilitiesPanel::fingerClick);
    connect(tHost, &QLineEdit::returnPressed, finger, &QPushButton::click);
    return page;
}

QWidget* UtilitiesPanel::buildWhois() {
    auto* page = new QWidget;
    page->setObjectName("WhoisPage");
    whoislabel = label("whoislabel", Twhoispage::kLabel);
    keepWidthFor(whoislabel, Twhoispage::kProcessing);
    tDomain = edit("tDomain");
    tDomain->setToolTip(qs(Twhoispage::kHint));
    bLookUp = button("bLookUp", "Find");
    bLookUp->setDefault(true);
    whoisserver = edit("whoisserver");
    whoisserver->setToolTip("The WHOIS server asked. Emptied, the registry's server is asked again.");
    connect(whoisserver, &QLineEdit::textEdited, this, [this](const QString& t) {
        const std::string server = ss(t.trimmed());
        // A field that is empty or holds only blanks stores the default of a fresh
        // NetworkSettings. The field itself stays as typed until the next showSettings() writes
        // the default into it.
        ws_.network.whoisServer = server.empty() ? NetworkSettings{}.whoisServer : server;
        applySettings();
    });
    whoisport = portEdit("whoisport", &ws_.network.whoisPort, this, [this] { applySettings(); });
    mResponse = memo("mResponse", true, true);

    auto* row = new QHBoxLayout;
    row->addWidget(whoislabel);
    row->addWidget(tDomain, 1);
    row->addWidget(bLookUp);
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(buddyLabel("WHOIS &Server:", whoisserver));
    serverRow->addWidget(whoisserver, 1);
    serverRow->addWidget(buddyLabel("Po&rt:", whoisport));
    serverRow->addWidget(whoisport);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(row);
    layout->addLayout(serverRow);
    layout->addWidget(mResponse, 1);

    connect(bLookUp, &QPushButton::clicked, this, &UtilitiesPanel::bLookUpClick);
    connect(tDomain, &QLineEdit::returnPressed, bLookUp, &QPushButton::click);
    return page;
}

QWidget* UtilitiesPanel::buildNsLookup() {
    auto* page = new QWidget;
    page->setObjectName("NsLookupPage");
    nslooknameserver = edit("nslooknameserver");
    // applySettings() does not pass the name server on, since nslookgoClick() reads it from the
    // field. Storing it here keeps a later showSettings() from putting an older value back over
    // what was typed.
    connect(nslooknameserver, &QLineEdit::textEdited, this,
            [this](const QString& t) { ws_.network.nsLookupServer = ss(t.trimmed()); });
    nslookport = portEdit("nslookport", &ws_.network.nsLookupPort, this, [this] { applySettings(); });
    nslookdomain = edit("nslookdomain");
    nslookrecords = new QComboBox;
    nslookrecords->setObjectName("nslookrecords");
    nslookrecords->setEditable(true);
    // Record types outside the list can be typed, and pressing Enter does not add them to it.
    nslookrecords->setInsertPolicy(QComboBox::NoInsert);
    for (const auto& t : Tnslookpage::kRecordTypes) nslookrecords->addItem(qs(t));
    // Has to follow the loop: adding the first item to an empty box selects it and would replace
    // this text.
    nslookrecords->setCurrentText(qs(nslook_->nslookrecords));
    nslookrecords->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Plain text without a validator; nslookgoClick() hands it to the page object as typed.
    nstimeout = edit("nstimeout", "15");
    nstimeout->setMaximumWidth(60);
    nslookcaption = label("nslookcaption", Tnslookpage::kCaption);
    // Wide enough for the countdown ("Seconds before Timeout: " + n).
    nslookcaption->setMinimumWidth(nslookcaption->fontMetrics().horizontalAdvance("Seconds before Timeout: 00000") + 8);
    nslookgo = button("nslookgo", "Lookup");
    nslookmemo = memo("nslookmemo", false, true);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Name Server"), 0, 0);
    auto* serverRow = new QHBoxLayout;
    serverRow->addWidget(nslooknameserver, 1);
    serverRow->addWidget(buddyLabel("Po&rt:", nslookport));
    serverRow->addWidget(nslookport);
    grid->addLayout(serverRow, 0, 1);
    grid->addWidget(new QLabel("Domain"), 1, 0);
    grid->addWidget(nslookdomain, 1, 1);
    grid->addWidget(new QLabel("Type of Lookup to perform"), 2, 0);
    grid->addWidget(nslookrecords, 2, 1);
    auto* timeoutRow = new QHBoxLayout;
    timeoutRow->addWidget(nstimeout);
    timeoutRow->addWidget(nslookcaption);
    timeoutRow->addStretch(1);
    grid->addLayout(timeoutRow, 0, 2);
    grid->addWidget(nslookgo, 2, 2, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addWidget(nslookmemo, 1);

    connect(nslookgo, &QPushButton::clicked, this, &UtilitiesPanel::nslookgoClick);
    return page;
}

QWidget* UtilitiesPanel::buildPing() {
    auto* page = new QWidget;
    page->setObjectName("PingPage");
    lbl_host = label("lbl_host", Tpingpage::kLabel);
    pingname = edit("pingname");
    numpings = edit("numpings", "3");
    numpings->setMaximumWidth(60);
    pingstart = button("pingstart", "Ping");
    pingstart->setDefault(true);
    pingstop = button("pingstop", "Stop");
    pingdisplay = memo("pingdisplay", true, true);

    auto* grid = new QGridLayout;
    grid->addWidget(lbl_host, 0, 0, 1, 2);
    grid->addWidget(pingname, 1, 0, 1, 2);
    grid->addWidget(new QLabel("Times to Ping"), 2, 0);
    grid->addWidget(numpings, 2, 1, Qt::AlignLeft);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(pingstart);
    buttons->addWidget(pingstop);
    grid->addLayout(buttons, 1, 2);
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addWidget(pingdisplay, 1);

    connect(pingstart, &QPushButton::clicked, this, &UtilitiesPanel::pingstartClick);
    connect(pingstop, &QPushButton::clicked, this, &UtilitiesPanel::pingstopClick);
    // Enter goes through click(), which does nothing on a disabled button. While a name is being
    // resolved Ping is disabled, so Enter starts nothing either.
    connect(pingname, &QLineEdit::returnPressed, pingstart, &QPushButton::click);
    connect(numpings, &QLineEdit::returnPressed, pingstart, &QPushButton::click);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    // Limits Escape to the time when the focus is inside this page, so the other tabs keep the key
    // to themselves. It too goes through click() and has no effect while Stop is disabled.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, pingstop, &QPushButton::click);
    return page;
}

// ---------------------------------------------------------------------------
// Showing

void UtilitiesPanel::refreshFinger() {
    fingerlabel->setText(qs(finger_->fingerlabel));
    // Refreshes may come often, from the callback and again after the click; without new lines
    // sync() leaves the edit untouched.
    lresponseView_.sync();
}

void UtilitiesPanel::refreshWhois() {
    whoislabel->setText(qs(whois_->whoislabel));
    mResponseView_.sync();
}

void UtilitiesPanel::refreshNsLookup() {
    nslookcaption->setText(qs(nslook_->nslookcaption));
    nslookmemoView_.sync();
}

void UtilitiesPanel::refreshPing() {
    lbl_host->setText(qs(ping_->lbl_host));
    // Both states are decided by Tpingpage: during the lookup Ping is off and Stop is on, and once
    // the result is in they swap.
    pingstart->setEnabled(ping_->pingstartEnabled);
    pingstop->setEnabled(ping_->pingstopEnabled);
    pingdisplayView_.sync();
}

void UtilitiesPanel::refresh() {
    refreshFinger();
    refreshWhois();
    refreshNsLookup();
    refreshPing();
}

void UtilitiesPanel::showSettings() {
    NetworkSettings& net = ws_.network;
    const std::string& server = ws_.maindata.tobelname;
    if (server != shownServer_) {
        // Remembered before loading, so the server's own address is applied once per change and a
        // name server typed afterwards survives later calls. An empty name is remembered too:
        // going from server A to none and back to A loads A's address again.
        shownServer_ = server;
        if (!server.empty()) {
            const Bind9Settings own = LoadBind9Settings(ws_, server);
            const std::string address = own.listenAddress;
            // An address that stands for every address names no one server.
            if (!address.empty() && address != "any" && address != "0.0.0.0" && address != "::") {
                // Address and port are replaced as a pair; when the address is unusable, the
                // previous pair stays.
                net.nsLookupServer = address;
                net.nsLookupPort = own.listenPort;
            }
        }
    }
    showText(fingerport, QString::number(net.fingerPort));
    showText(whoisserver, qs(net.whoisServer));
    showText(whoisport, QString::number(net.whoisPort));
    showText(nslooknameserver, qs(net.nsLookupServer));
    showText(nslookport, QString::number(net.nsLookupPort));
    // The setText() calls above do not set off the textEdited handlers, so the page objects would
    // keep their old values without this call.
    applySettings();
}

void UtilitiesPanel::applySettings() {
    // The page objects hold copies, so this has to run after each change to these settings in
    // ws_.network.
    finger_->port = ws_.network.fingerPort;
    whois_->server = ws_.network.whoisServer;
    whois_->port = ws_.network.whoisPort;
    nslook_->nslookport = ws_.network.nsLookupPort;
}

void UtilitiesPanel::applyNsLookTimer() {
    // start() on a running timer restarts it with the given interval, so a changed interval takes
    // effect at once.
    if (nslook_->nslooktimerEnabled) nslooktimer->start(nslook_->nslooktimerInterval);
    else nslooktimer->stop();
}

void UtilitiesPanel::keepPolling() {
    // Ping counts only while resolving, because its echo loop runs inside a single poll() call and
    // pumps events itself. NS lookup is absent, as nslooktimer drives it.
    const bool busy = finger_->ipwIPPort1.active() || whois_->ipwIPPort2.active() || ping_->resolving();
    // Starting a running timer would begin its interval afresh; the test leaves it on its beat.
    if (busy && !pollTimer_->isActive()) pollTimer_->start();
    else if (!busy) pollTimer_->stop();
}

void UtilitiesPanel::pollClients() {
    finger_->poll();
    whois_->poll();
    // Comes after the other two because it can take long to return: three requests with the
    // default pause of 700 ms take at least 2.1 seconds.
    ping_->poll();  // a finished lookup runs the echo requests from here
    keepPolling();
}

// ---------------------------------------------------------------------------
// Handlers

void UtilitiesPanel::fingerClick() {
    finger_->tHost = ss(tHost->text());
    pollTimer_->start();  // the connection's events also arrive during the wait
    finger_->fingerClick();
    refreshFinger();
    // Stops the timer started above if the connection is already over or never became active.
    keepPolling();
}

void UtilitiesPanel::bLookUpClick() {
    whois_->tDomain = ss(tDomain->text());
    pollTimer_->start();
    whois_->bLookUpClick();
    refreshWhois();
    keepPolling();
}

void UtilitiesPanel::nslookgoClick() {
    nslook_->nslooknameserver = ss(nslooknameserver->text());
    nslook_->nslookdomain = ss(nslookdomain->text());
    nslook_->nslookrecords = ss(nslookrecords->currentText());
    nslook_->nstimeout = ss(nstimeout->text());
    nslook_->nslookgoClick(ws_);
    refreshNsLookup();
    // The page object only sets its flag and interval; the real timer is started or stopped here.
    applyNsLookTimer();
}

void UtilitiesPanel::nslooktimerTimer() {
    // The tick stops the timer first; a box it shows must not see it fire.
    nslooktimer->stop();
    nslook_->nslooktimerTimer(ws_);
    refreshNsLookup();
    // The timer was stopped above, so a countdown that is still enabled has to be started again
    // here, or it would end after one tick.
    applyNsLookTimer();
}

void UtilitiesPanel::pingstartClick() {
    ping_->pingname = ss(pingname->text());
    ping_->numpings = ss(numpings->text());
    // Returns at once if a series is still running; the texts copied above do not change the name
    // or the count that series is using.
    ping_->pingstartClick();
    refreshPing();
    // The lookup goes on after the click has returned, and its result is delivered only by
    // polling, so the timer must be running from here on.
    keepPolling();
}

void UtilitiesPanel::pingstopClick() {
    ping_->pingstopClick();
    refreshPing();
    // With the lookup cancelled, checks again whether the finger or whois client still needs the
    // timer.
    keepPolling();
}

}  // namespace vardolin::netui
