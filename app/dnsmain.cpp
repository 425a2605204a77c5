/*
 * Builds the main window and keeps its widgets in step with one working state, ws_. The
 * constructor sets the folders in ws_, builds the tab pages and the menu, and wires their
 * commands. User input goes into ws_ or to a command object that works on it, and refresh then
 * copies ws_ back into the widgets. The first showing queues FormShow, which loads the workspace
 * once the window is up. Closing stores the window's place and, unless the Exit command was used,
 * the settings.
 */
#include "app/dnsmain.h"

#include "reverse/ui/secondarypanel.h"
#include "reverse/ui/secrevpanel.h"
#include "zones/ui/newprimfile.h"
#include "zones/ui/primtree.h"
#include "zones/ui/wizprimzone.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTime>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <unistd.h>

#include "admin/ui/delserver.h"
#include "admin/ui/import.h"
#include "admin/ui/newserver.h"
#include "app/about.h"
#include "app/help.h"
#include "app/keyboard.h"
#include "core/settings.h"
#include "core/settings_store.h"
#include "core/ui/longwork.h"
#include "core/ui/qtprompter.h"
#include "netutil/ui/utilitiespanel.h"
#include "ops/ui/serverops.h"
#include "ops/ui/testresult.h"
#include "platform/files.h"
#include "platform/sysinfo.h"
#include "registration/ui/regpanel.h"
#include "server/servers.h"
#include "server/ui/advadd.h"
#include "server/ui/dirquest.h"
#include "server/ui/mapprocform.h"
#include "server/ui/mapquest.h"
#include "server/ui/replicationview.h"

namespace vardolin::ui {

namespace {

// Addresses the "Help" menu hands to the default browser.
constexpr char kMakerWebsite[] = "https://www.quenfor.example/";
constexpr char kHomePage[] = "https://www.quenfor.example/vardolin/";

constexpr char kReadOnlyHint[] = "This is a Read Only Field";

// The settings value of the main window's place and size (section "Window").
constexpr char kMainPlacement[] = "Main Geometry";

QPushButton* button(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    // The name is more than a label: connectServerOperations and refreshCommands look some buttons
    // up by it with findChild, so renaming one here means renaming it there.
    b->setObjectName(name);
    return b;
}

// The headings fix the column count, which must match the array size N of the rows that fillGrid
// later puts in. The grid starts with no rows.
QTableWidget* readOnlyGrid(const char* name, const QStringList& headings, QWidget* parent) {
    auto* g = new QTableWidget(0, int(headings.size()), parent);
    g->setObjectName(name);
    g->setHorizontalHeaderLabels(headings);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    // Rows are as tall as the font plus 8 pixels, so a font 17 pixels high gives rows of 25 and
    // larger fonts are not cut off.
    g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 8);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    g->setToolTip(kReadOnlyHint);
    setHelpTopic(g, kHelpServerGrids);
    return g;
}

// N is deduced from the row arrays. setRowCount comes first because setItem needs an existing row;
// it also drops surplus rows, so an empty vector leaves just the headings. The grid owns the items
// and deletes the old one when a cell is set again.
template <size_t N>
void fillGrid(QTableWidget* g, const std::vector<std::array<std::string, N>>& rows) {
    g->setRowCount(int(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < N; ++c) g->setItem(int(r), int(c), new QTableWidgetItem(qs(rows[r][c])));
}

// The label of a shown path: long paths are cut by the window, the whole text
// stays in the hint.
QLabel* valueLabel(const char* name, const char* text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // With the width ignored, the layout does not count the text's length towards its minimum, so
    // a long path cannot force the whole window wider.
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

void setLabelText(QLabel* l, const std::string& text) {
    l->setText(qs(text));
    l->setToolTip(qs(text));
}

// Writes only when the text differs. setText moves the cursor to the end and clears the undo
// history, which would disturb a user whose typing overlaps with a refresh.
void setEditText(QLineEdit* e, const std::string& text) {
    const QString t = qs(text);
    if (e->text() != t) e->setText(t);
}

QString now() {
    const QLocale locale;
    return locale.toString(QDate::currentDate(), QLocale::ShortFormat) + " " +
           locale.toString(QTime::currentTime(), QLocale::LongFormat);
}

}  // namespace

// Returns the path whether or not the folder could be made, so callers must not take its existence
// for granted.
std::filesystem::path workingFolder() {
    std::filesystem::path data = DefaultDataFolder();
    // A folder that cannot be made is reported by the first save into it.
    (void)MakePrivateFolder(data);
    return data;
}

// The order of the steps matters. buildMenu connects to zoneCommands, which buildDomainEdit
// creates; connectServerOperations needs the buttons of the pages and the actions of the menu;
// refresh touches nearly everything and so must come after all of them.
Tdnsmain::Tdnsmain(Prompter& prompter, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      ws_(prompter) {
    setObjectName("dnsmain");
    setWindowTitle("Vardolin 2.13");

    // The working state: settings file, and the per-user data folder as the
    // fixed folder of the registration records and lookup files, as the
    // current directory and as path and exepath. The trees come later.
    ws_.settingsFile = DefaultSettingsFile();
    // The data folder is settled first, since exepath, path and cwd are all copied from it. They
    // are separate strings afterwards, so a later change to one does not move the others.
    ws_.datafolder = workingFolder();
    ws_.main.exepath = ws_.datafolder.string();
    ws_.main.path = ws_.main.exepath;
    ws_.cwd = ws_.main.exepath;

    help_ = std::make_unique<HelpSystem>();
    // Both filters see the events of the whole application, not just this window's. Qt calls the
    // filter installed last first, so keyboard_ gets each event before help_. The destructor takes
    // both out again.
    qApp->installEventFilter(help_.get());
    keyboard_ = std::make_unique<KeyboardAccess>();
    qApp->installEventFilter(keyboard_.get());

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    PageControl1->addTab(buildServerInfo(), "Server Info");
    PageControl1->addTab(buildDomainEdit(), "Domain Edit");
    PageControl1->addTab(buildAddlProperties(), "Addl Properties");
    PageControl1->addTab(buildRegistration(), "InterNic Registration");
    PageControl1->addTab(buildUtilities(), "Utilities");
    PageControl1->addTab(buildSetup(), "Setup");
    // Shows the first page whatever the building did, before the tabs become the central widget.
    PageControl1->setCurrentIndex(0);
    setCentralWidget(PageControl1);

    buildMenu();
    connectServerOperations();

    statusPanel_ = new QLabel(this);
    statusPanel_->setObjectName("StatusBar1");
    statusBar()->addWidget(statusPanel_, 1);
    statusBar()->setSizeGripEnabled(false);

    // The windows of the server subsystem, created now and reused.
    mapdialog_ = std::make_unique<Tmapdialog>();
    mapprocess_ = std::make_unique<Tmapprocess>();
    directoryquest_ = std::make_unique<Tdirectoryquest>(ws_);
    // Has to follow connectServerOperations, because the deletion dialog's signal is connected to
    // serverOps, and the lines just above, because the new-server dialog and the import are handed
    // mapdialog_ and directoryquest_.
    connectServerAdministration();

    // The workspace is not loaded yet, so this shows the initial state and sets which commands are
    // enabled. FormShow refreshes again with the loaded data.
    refresh();
    // The first size, never more than the screen has room for (at a large
    // scale the title bar would otherwise lie off the screen).
    QSize first = QSize(980, 700).expandedTo(sizeHint());
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) first = first.boundedTo(screen->availableSize());
    resize(first);
    centerOnScreen(this);
    // A window larger than the screen keeps its title bar and menu on it.
    if (screen) {
        const QRect area = screen->availableGeometry();
        // Moves the window only right or down: an x of -20 on an area starting at 0 becomes 0,
        // while an x of 40 stays.
        move(std::max(x(), area.left()), std::max(y(), area.top()));
    }
    // Comes last so that a kept place overrides the centred one.
    restorePlacement();
}

// The size and place the window had when it last closed, when that place is
// still on a screen; otherwise the window stays centred at its first size.
void Tdnsmain::restorePlacement() {
    // Gives nothing when no placement is available, for instance before one was ever stored; the
    // constructor's size and position then stand.
    const auto kept = StoredWindowPlacement(ws_, kMainPlacement);
    if (!kept) return;
    const QRect rect(kept->x, kept->y, kept->width, kept->height);
    for (QScreen* screen : QGuiApplication::screens()) {
        // Any overlap is enough. A window kept at x 1900 still counts on a screen 1920 pixels wide
        // if the heights overlap too, while one left on a monitor that is now unplugged matches no
        // screen and is ignored.
        if (!screen->availableGeometry().intersects(rect)) continue;
        // A kept size smaller than the window's present minimum is raised to it. The geometry is
        // set before the maximized state, so that leaving that state brings the window back to
        // this rectangle.
        setGeometry(QRect(rect.topLeft(), rect.size().expandedTo(minimumSizeHint())));
        if (kept->maximized) setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
}

void Tdnsmain::storePlacement() {
    // A maximized window reports the screen-filling rectangle as its geometry, so the rectangle it
    // would return to is stored instead, with the maximized flag beside it. restorePlacement can
    // then bring back both.
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    // An invalid rectangle, one without width or height, is not stored; whatever was kept before
    // remains.
    if (!normal.isValid()) return;
    (void)StoreWindowPlacement(ws_, kMainPlacement,
                               WindowPlacement{normal.x(), normal.y(), normal.width(), normal.height(), isMaximized()});
}

Tdnsmain::~Tdnsmain() {
    // The application object outlives this window, so the filters are taken off it before help_
    // and keyboard_ are destroyed along with the other members.
    qApp->removeEventFilter(help_.get());
    qApp->removeEventFilter(keyboard_.get());
    // The panels' subscriptions to the working state's notifications end with
    // them; they go before the working state does.
    delete takeCentralWidget();
}

// ---------------------------------------------------------------------------
// Building

QWidget* Tdnsmain::buildServerInfo() {
    // The page is made without a parent; addTab in the constructor gives it to the tab widget. The
    // same holds for the other page builders.
    auto* page = new QWidget;
    page->setObjectName("ServerInfo");
    setHelpTopic(page, kHelpServerInfo);

    auto* current = new QGroupBox("Current DNS Server", page);
    servercombobox = new QComboBox(current);
    servercombobox->setObjectName("servercombobox");
    servercombobox->setEditable(true);
    // Typed text is not added to the list. The entries come solely from ws_.main.serverItems, by
    // way of refreshServerInfo.
    servercombobox->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo box gets a completer by itself, which fills in the rest of a name while
    // the user types. Here a text change starts the selection of a server, so a completed name
    // could load one that nobody picked.
    servercombobox->setCompleter(nullptr);
    servercombobox->setToolTip("Select a server to work with.  If none are available, select Add New Server below.");
    setHelpTopic(servercombobox, kHelpServerSelector);
    servername = valueLabel("servername", "Not Loaded", current);
    path = valueLabel("path", "", current);
    inifile = valueLabel("inifile", "Not Loaded", current);
    auto* cg = new QGridLayout(current);
    cg->addWidget(servercombobox, 0, 0, 1, 2);
    cg->addWidget(new QLabel("Server Name:", current), 1, 0);
    cg->addWidget(servername, 1, 1);
    cg->addWidget(new QLabel("Current Path:", current), 2, 0);
    cg->addWidget(path, 2, 1);
    cg->addWidget(new QLabel("Boot File:", current), 3, 0);
    cg->addWidget(inifile, 3, 1);
    cg->setColumnStretch(1, 1);
    cg->setRowStretch(4, 1);

    auto* functions = new QGroupBox("Functions", page);
    setHelpTopic(functions, kHelpServerFunctions);
    AddServerBtn = button("AddServerBtn", "Add New Server", functions);
    AddServerBtn->setToolTip("Add and Configure another DNS Server of management.");
    DeleteServerBtn = button("DeleteServerBtn", "Delete Server", functions);
    DeleteServerBtn->setToolTip("Delete the selected DNS Server.  This cannot be undone.");
    StopServerBtn = button("StopServerBtn", "Stop Server", functions);
    StartServerBtn = button("StartServerBtn", "Start Server", functions);
    ReloadDBBtn = button("ReloadDBBtn", "Reload Database", functions);
    ServerStatusBtn = button("ServerStatusBtn", "Restart Server", functions);
    ViewDataBaseBtn = button("ViewDataBaseBtn", "View Database", functions);
    ViewStatsBtn = button("ViewStatsBtn", "View Statistics", functions);
    auto* fg = new QGridLayout(functions);
    QPushButton* order[] = {AddServerBtn, DeleteServerBtn, StopServerBtn,   StartServerBtn,
                            ReloadDBBtn,  ServerStatusBtn, ViewDataBaseBtn, ViewStatsBtn};
    // Two buttons to a row: index 2, Stop Server, lands in row 1, column 0 and index 3, Start
    // Server, beside it. Eight buttons fill rows 0 to 3, which is why the two added below go into
    // row 4. A longer list needs a new limit here and a new row there.
    for (int i = 0; i < 8; ++i) {
        order[i]->setMinimumWidth(140);
        fg->addWidget(order[i], i / 2, i % 2);
    }
    // The server's zones tried on a throwaway name server before deploying.
    QPushButton* testServer = button("TestServerBtn", "Test Server", functions);
    testServer->setMinimumWidth(140);
    testServer->setToolTip("Test the zones of the selected DNS Server on a throwaway server before deploying");
    fg->addWidget(testServer, 4, 0);
    // Which serial of each zone the server and its secondaries serve.
    QPushButton* replication = button("ReplicationBtn", "Replication", functions);
    replication->setMinimumWidth(140);
    replication->setToolTip("Show which serial of each zone the selected DNS Server and its secondaries serve");
    fg->addWidget(replication, 4, 1);
    // The view lives only for the length of exec and is built anew on each click, so it starts
    // from the working state of that moment.
    connect(replication, &QPushButton::clicked, this, [this] { ReplicationView(ws_, this).exec(); });

    primarygrid = readOnlyGrid("primarygrid", {"Serving Primary for", "Forward Mapping File"}, page);
    secondarygriddisplay = readOnlyGrid("secondarygriddisplay",
                                        {"Serving Secondary for", "Primary Server IP#", "Forward Mapping File"}, page);

    auto* top = new QHBoxLayout;
    top->addWidget(current, 1);
    top->addWidget(functions);
    auto* grids = new QHBoxLayout;
    grids->addWidget(primarygrid, 2);
    grids->addWidget(secondarygriddisplay, 3);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addLayout(grids, 1);

    // editTextChanged comes for typing and for picking from the list alike, so one handler serves
    // both. It also comes when code changes the text, which is why refreshServerInfo blocks the
    // signals.
    connect(servercombobox, &QComboBox::editTextChanged, this, &Tdnsmain::servercomboboxChange);
    return page;
}

QWidget* Tdnsmain::buildDomainEdit() {
    auto* page = new QWidget;
    page->setObjectName("DomainEdit");
    setHelpTopic(page, kHelpDomainEdit);

    zoneSplitter = new QSplitter(Qt::Horizontal, page);
    zoneSplitter->setObjectName("AdvSplitter1");
    primaryZones = new PrimaryZonesPanel(ws_, page);
    secondaryZones = new revui::SecondaryZonesPanel(ws_, page);
    zoneSplitter->addWidget(primaryZones);
    zoneSplitter->addWidget(secondaryZones);
    // Neither tree can be dragged down to nothing, so both stay reachable.
    zoneSplitter->setChildrenCollapsible(false);
    // These pointers are shortcuts to widgets that the two panels own. They are valid as long as
    // the panels are and must not be deleted through the window.
    TreeView1 = primaryZones->TreeView1;
    numprim = primaryZones->numprim;
    primtreesort = primaryZones->primtreesort;
    gotofield = primaryZones->gotofield;
    gotoprim = primaryZones->gotoprim;
    TreeView2 = secondaryZones->TreeView2;
    numsec = secondaryZones->numsec;
    sectreesort = secondaryZones->sectreesort;
    gotosecfield = secondaryZones->gotosecfield;
    gotosec = secondaryZones->gotosec;

    createprimwiz = button("createprimwiz", "New Primary", page);
    fastaddbtn = button("fastaddbtn", "Fast Add", page);
    deleteprim = button("deleteprim", "Delete Pri&mary", page);
    revmap = button("revmap", "Reverse Mapping", page);
    createsecwiz = button("createsecwiz", "New Secondary", page);
    deletesecondarybtn = button("deletesecondarybtn", "Del Secondary", page);
    updatechangesbtn = button("updatechangesbtn", "Update Changes", page);
    Button1 = button("Button1", "X", page);
    // Stays hidden until refreshCommands finds ws_.main.Button1Visible set. A click hands over to
    // the panel's showBackgroundForms.
    Button1->setVisible(false);
    // The secondary panel takes charge of these three buttons, including when they are enabled;
    // refreshCommands leaves them alone for that reason.
    secondaryZones->attachCommandButtons(createsecwiz, deletesecondarybtn, revmap);
    connect(Button1, &QPushButton::clicked, primaryZones, &PrimaryZonesPanel::showBackgroundForms);
    // Must exist before the connections below, and before buildMenu, which connects the Modify TLD
    // entry to it.
    zoneCommands = installLifecycleCommands(ws_, this);
    connect(createprimwiz, &QPushButton::clicked, zoneCommands, &PrimaryZoneCommands::createprimwizClick);
    // After the commands that change the catalogue (and the boot file) every
    // view shows the files anew, the Server Info grids too.
    connect(deleteprim, &QPushButton::clicked, this, [this] {
        zoneCommands->deleteprimClick();
        // serverOps is not set yet while this page is being built; connectServerOperations creates
        // it later. That works because the lambda reads the member when the button is clicked.
        // Passing serverOps directly to connect here would not.
        serverOps->reloadViews();
    });
    connect(fastaddbtn, &QPushButton::clicked, this, [this] {
        zoneCommands->fastaddbtnClick();
        serverOps->reloadViews();
    });
    connect(zoneCommands, &PrimaryZoneCommands::changed, this, &Tdnsmain::refresh);
    // A zone the wizard made shows in every view once the wizard is left
    // (not while it, or the new-zone dialog before it, is still open).
    connect(zoneCommands->primarywiz, &Tprimarywiz::left, this, [this] {
        if (!zoneCommands->createState.visible && !zoneCommands->wizState.visible) serverOps->reloadViews();
    });
    connect(primaryZones, &PrimaryZonesPanel::changed, this, &Tdnsmain::refresh);
    // A secondary zone made, changed or deleted, or a reverse mapping run.
    connect(secondaryZones, &revui::SecondaryZonesPanel::changed, this, [this] { serverOps->reloadViews(); });
    // The flag in the signal is dropped, because refreshCommands reads ws_.busy itself when it
    // decides what to enable.
    connect(secondaryZones, &revui::SecondaryZonesPanel::busyChanged, this, [this](bool) { refresh(); });

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b :
         {createprimwiz, fastaddbtn, deleteprim, revmap, createsecwiz, deletesecondarybtn, updatechangesbtn, Button1})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(zoneSplitter, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget* Tdnsmain::buildAddlProperties() {
    auto* page = new QWidget;
    page->setObjectName("AddlProperties");
    setHelpTopic(page, kHelpAddlProperties);

    auto* cache = new QGroupBox("Current Cache File", page);
    // Kept as a member for two later uses: refresh writes the box's title from ws_.main.whatis,
    // and connectServerOperations adds a row to its layout.
    cacheGroup = cache;
    richedit1 = new QPlainTextEdit(cache);
    richedit1->setObjectName("richedit1");
    richedit1->setReadOnly(true);
    richedit1->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono("Monospace");
    // The hint matters when no font family called Monospace is found: Qt then looks for another
    // fixed-width font, so the columns of the cache file still line up.
    mono.setStyleHint(QFont::TypeWriter);
    richedit1->setFont(mono);
    retrieve = button("retrieve", "Get Latest Cache File", cache);
    // This must remain a QVBoxLayout. connectServerOperations casts the box's layout to that type
    // without a check before inserting its row.
    auto* cv = new QVBoxLayout(cache);
    cv->addWidget(richedit1, 1);
    auto* cr = new QHBoxLayout;
    cr->addStretch(1);
    cr->addWidget(retrieve);
    cv->addLayout(cr);

    auto* boot = new BootOptionsPanel(ws_, page);
    bootOptionsGroup = boot;
    // The button belongs to the panel; the window holds it so that refreshCommands can switch it
    // together with the server commands.
    saveit = boot->saveit;
    connect(boot, &BootOptionsPanel::changed, this, &Tdnsmain::refresh);

    auto* rev = new revui::SecondaryReversePanel(ws_, page);
    secondaryReverse = rev;
    secrevdisplay = rev->secrevdisplay;
    addreversebtn = rev->addreversebtn;
    deletereversebtn = rev->deletereversebtn;
    connect(rev, &revui::SecondaryReversePanel::changed, this, &Tdnsmain::refresh);

    auto* bind9 = new Bind9SettingsPanel(ws_, boot, page);

    auto* right = new QVBoxLayout;
    right->addWidget(bootOptionsGroup, 3);
    right->addWidget(rev, 2);
    auto* left = new QVBoxLayout;
    left->addWidget(cache, 1);
    left->addWidget(bind9);
    auto* layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);
    return page;
}

QWidget* Tdnsmain::buildRegistration() {
    auto* page = new QWidget;
    page->setObjectName("Registration");
    setHelpTopic(page, kHelpRegistration);
    // Unlike the other panels, this one has no call in refresh; the window keeps just the pointer
    // to its tabs.
    auto* reg = new regui::RegistrationPanel(ws_, page);
    registrationTabs = reg->registrationTabs;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(reg);
    return page;
}

QWidget* Tdnsmain::buildUtilities() {
    auto* page = new QWidget;
    page->setObjectName("Utilities");
    setHelpTopic(page, kHelpUtilities);
    utilities_ = new netui::UtilitiesPanel(ws_, page);
    utilityTabs = utilities_->utilityTabs;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(utilities_);
    return page;
}

// Ties an edit field to one string of ws_.main through a member pointer. Entering it in
// setupFields_ lets refreshSetup show it, and the connection writes typing back, so a new setting
// needs only this one call. textEdited is not sent for setText, so showing a value does not write
// it back. The field has no parent until a layout takes it.
QLineEdit* Tdnsmain::setupEdit(const char* name, std::string TdnsmainFields::*field) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    setupFields_.push_back({e, field});
    // Typing goes straight into the working state; the store is written only
    // by "Update Defaults" and on closing.
    connect(e, &QLineEdit::textEdited, this, [this, field](const QString& t) { ws_.main.*field = ss(t); });
    return e;
}

QWidget* Tdnsmain::buildSetup() {
    using M = vardolin::TdnsmainFields;
    auto* page = new QWidget;
    page->setObjectName("Setup");
    setHelpTopic(page, kHelpSetup);

    // One column of the page. The three arrays are matched by index, so their order must agree: in
    // the second group index 2 gives the label "Mail 3:", the object name defaultmail3 and the
    // string ws_.main.defaultmail3.
    struct Five {
        const char* title;
        const char* labels[5];
        const char* names[5];
        std::string M::*fields[5];
    };
    const Five groups[] = {
        {"Default Name Servers:",
         {"NS1 :", "NS2 :", "NS3:", "NS4:", "NS5:"},
         {"defaultns1", "defaultns2", "defaultns3", "defaultns4", "defaultns5"},
         {&M::defaultns1, &M::defaultns2, &M::defaultns3, &M::defaultns4, &M::defaultns5}},
        {"Default Mail Servers:",
         {"Mail 1:", "Mail 2:", "Mail 3:", "Mail 4:", "Mail 5:"},
         {"defaultmail1", "defaultmail2", "defaultmail3", "defaultmail4", "defaultmail5"},
         {&M::defaultmail1, &M::defaultmail2, &M::defaultmail3, &M::defaultmail4, &M::defaultmail5}},
        {"Default Host Names:",
         {"Host 1:", "Host 2:", "Host 3:", "Host 4:", "Host 5:"},
         {"defaulthost1", "defaulthost2", "defaulthost3", "defaulthost4", "defaulthost5"},
         {&M::defaulthost1, &M::defaulthost2, &M::defaulthost3, &M::defaulthost4, &M::defaulthost5}},
        {"Default Aliases:",
         {"Alias 1:", "Alias 2:", "Alias 3:", "Alias 4:", "Alias 5:"},
         {"defaultalias1", "defaultalias2", "defaultalias3", "defaultalias4", "defaultalias5"},
         {&M::defaultalias1, &M::defaultalias2, &M::defaultalias3, &M::defaultalias4, &M::defaultalias5}},
    };

    auto* wizard = new QHBoxLayout;
    for (const Five& g : groups) {
        auto* box = new QGroupBox(g.title, page);
        // Twenty numbered fields are more than one page has letters for:
        // the box's mnemonic leads to its five fields.
        box->setProperty("labelsFields", true);
        setHelpTopic(box, kHelpWizardDefaults);
        auto* grid = new QGridLayout(box);
        for (int i = 0; i < 5; ++i) {
            QLineEdit* e = setupEdit(g.names[i], g.fields[i]);
            grid->addWidget(new QLabel(g.labels[i], box), i, 0);
            grid->addWidget(e, i, 1);
        }
        grid->setColumnStretch(1, 1);
        wizard->addWidget(box, 1);
    }

    // Record updating defaults: checked when the field is left.
    auto* soa = new QGroupBox("Record Updating Defaults:", page);
    setHelpTopic(soa, kHelpSoaDefaults);
    auto* sg = new QGridLayout(soa);
    // sec says whether the unit label is added, which the serial number does without. edit is the
    // address of one of the window's own pointers, filled in by the loop below, so that
    // soaFieldExit can tell the five fields apart.
    struct Soa {
        const char* label;
        const char* name;
        std::string M::*field;
        bool sec;
        QLineEdit** edit;
    };
    const Soa soaFields[] = {
        {"Starting S/N", "defaultserial", &M::defaultserial, false, &defaultserial},
        {"Refresh Every", "defaultrefresh", &M::defaultrefresh, true, &defaultrefresh},
        {"Retry every", "defaultretry", &M::defaultretry, true, &defaultretry},
        {"Expire after", "defaultexpire", &M::defaultexpire, true, &defaultexpire},
        {"Time To Live", "defaultminimum", &M::defaultminimum, true, &defaultminimum},
    };
    int row = 0;
    for (const Soa& f : soaFields) {
        QLineEdit* e = setupEdit(f.name, f.field);
        *f.edit = e;
        // Sends the field's events through this window's eventFilter, which notices when the focus
        // leaves. The other setup fields are not watched and take their text as typed.
        e->installEventFilter(this);
        sg->addWidget(new QLabel(f.label, soa), row, 0);
        sg->addWidget(e, row, 1);
        if (f.sec) sg->addWidget(new QLabel("sec.", soa), row, 2);
        ++row;
    }
    sg->setColumnStretch(1, 1);

    auto* admin = new QGroupBox("Administrator", page);
    setHelpTopic(admin, kHelpAdministrator);
    auto* ag = new QGridLayout(admin);
    emailaddr = setupEdit("emailaddr", &M::emailaddr);
    ag->addWidget(new QLabel("Administrator E-Mail Addr:", admin), 0, 0);
    ag->addWidget(emailaddr, 1, 0, 1, 2);
    defaultsecondary = setupEdit("defaultsecondary", &M::defaultsecondary);
    defaultsecondary->setToolTip("Allows a default IP# for Primary DNS Server when setting up Secondaries.");
    ag->addWidget(new QLabel("IP# of Default Primary Server:", admin), 2, 0);
    ag->addWidget(defaultsecondary, 3, 0, 1, 2);
    autoback = new QCheckBox("Automatic Backup", admin);
    autoback->setObjectName("autoback");
    // clicked is sent for the user's action but not for setChecked, so refreshSetup can show the
    // stored value without writing it back.
    connect(autoback, &QCheckBox::clicked, this, [this](bool on) { ws_.main.autoback = on; });
    ag->addWidget(autoback, 4, 0, 1, 2);
    ag->setRowStretch(5, 1);

    auto* mail = new QGroupBox("Registration Mail", page);
    setHelpTopic(mail, kHelpMailSettings);
    auto* mg = new QGridLayout(mail);
    nicmailto = setupEdit("nicmailto", &M::nicmailto);
    nicserver = setupEdit("nicserver", &M::nicserver);
    nicaddr = setupEdit("nicaddr", &M::nicaddr);
    nicname = setupEdit("nicname", &M::nicname);
    nicaddr->setMaxLength(255);
    nicname->setMaxLength(255);
    const std::pair<const char*, QLineEdit*> mailRows[] = {{"Mail Regs to:", nicmailto},
                                                           {"SMTP Server:", nicserver},
                                                           {"Sender E-Mail:", nicaddr},
                                                           {"Sender Name:", nicname}};
    // The same counter runs on past the loop, so the port, the TLS switch and the stretch row
    // follow the table without fixed row numbers. A new entry in mailRows moves them down by
    // itself.
    row = 0;
    for (const auto& [label, e] : mailRows) {
        mg->addWidget(new QLabel(label, mail), row, 0);
        mg->addWidget(e, row, 1);
        ++row;
    }
    // The mail server's port, and whether the mail may go only under TLS.
    nicport = new QLineEdit(mail);
    nicport->setObjectName("nicport");
    // Refuses letters and numbers beyond the range while typing, but has to let unfinished input
    // such as an empty field through. The handler below therefore checks the range again.
    nicport->setValidator(new QIntValidator(1, 65535, nicport));
    connect(nicport, &QLineEdit::textEdited, this, [this](const QString& t) {
        bool ok = false;
        const int n = t.toInt(&ok);
        // Unusable text leaves the port as it was: after clearing a field that held 25 the port is
        // still 25, and the next refresh shows it again. Typing 587 digit by digit stores 5, 58
        // and then 587, so the state holds a passing value until the last digit.
        if (ok && n >= 1 && n <= 65535) ws_.mail.port = n;
    });
    mg->addWidget(new QLabel("SMTP Port:", mail), row, 0);
    mg->addWidget(nicport, row, 1);
    ++row;
    nictls = new QCheckBox("Send only with STARTTLS", mail);
    nictls->setObjectName("nictls");
    nictls->setToolTip(
        "Mail always goes under TLS when the server offers STARTTLS. Checked, mail is never sent "
        "to a server that does not offer it.");
    connect(nictls, &QCheckBox::clicked, this, [this](bool on) { ws_.mail.requireTls = on; });
    mg->addWidget(nictls, row, 0, 1, 2);
    ++row;
    mg->setColumnStretch(1, 1);
    mg->setRowStretch(row, 1);

    savedefaultserver = button("savedefaultserver", "Update Defaults", page);
    connect(savedefaultserver, &QPushButton::clicked, this, &Tdnsmain::savedefaultserverClick);

    auto* middle = new QHBoxLayout;
    middle->addWidget(soa, 1);
    middle->addWidget(admin, 1);
    middle->addWidget(mail, 1);

    auto* save = new QHBoxLayout;
    save->addStretch(1);
    save->addWidget(savedefaultserver);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(wizard);
    layout->addLayout(middle);
    layout->addWidget(buildDriveEditor(), 1);
    layout->addLayout(save);
    return page;
}

QWidget* Tdnsmain::buildDriveEditor() {
    auto* box = new QGroupBox("Drive Letters:");
    box->setObjectName("driveletters");
    setHelpTopic(box, kHelpDriveLetters);
    drivegrid = new QTableWidget(0, 2, box);
    drivegrid->setObjectName("drivegrid");
    drivegrid->setHorizontalHeaderLabels({"Drive", "Folder"});
    drivegrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    drivegrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    drivegrid->setSelectionMode(QAbstractItemView::SingleSelection);
    drivegrid->verticalHeader()->setVisible(false);
    drivegrid->verticalHeader()->setDefaultSectionSize(drivegrid->fontMetrics().height() + 8);
    drivegrid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    drivegrid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    drivegrid->setMinimumHeight(90);

    driveletter = new QComboBox(box);
    driveletter->setObjectName("driveletter");
    // The visible text has a colon, the item's data is the bare letter. drivesetClick and
    // driveremoveClick read the data, and drivegridClick searches by it.
    for (char c = 'A'; c <= 'Z'; ++c) driveletter->addItem(QString(QChar(c)) + ":", QString(QChar(c)));
    // Index 2 is C, counted from A at 0.
    driveletter->setCurrentIndex(2);
    drivefolder = new QLineEdit(box);
    drivefolder->setObjectName("drivefolder");
    drivefolder->setPlaceholderText("Folder of this computer, e.g. /srv/dns/c");
    drivebrowse = button("drivebrowse", "Browse...", box);
    driveset = button("driveset", "Set", box);
    driveremove = button("driveremove", "Remove", box);

    auto* row = new QHBoxLayout;
    row->addWidget(driveletter);
    row->addWidget(drivefolder, 1);
    row->addWidget(drivebrowse);
    row->addWidget(driveset);
    row->addWidget(driveremove);
    auto* v = new QVBoxLayout(box);
    v->addWidget(drivegrid, 1);
    v->addLayout(row);

    // The column of the click does not matter; a click on either cell loads the whole row into the
    // fields below.
    connect(drivegrid, &QTableWidget::cellClicked, this, [this](int r, int) { drivegridClick(r); });
    connect(drivebrowse, &QPushButton::clicked, this, &Tdnsmain::drivebrowseClick);
    connect(driveset, &QPushButton::clicked, this, &Tdnsmain::drivesetClick);
    connect(driveremove, &QPushButton::clicked, this, &Tdnsmain::driveremoveClick);
    return box;
}

void Tdnsmain::buildMenu() {
    auto action = [](QMenu* menu, const char* name, const char* text) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        return a;
    };
    QMenu* file = menuBar()->addMenu("File");
    Exit1 = action(file, "Exit1", "E&xit");
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* server = menuBar()->addMenu("Server");
    AddServer1 = action(server, "AddServer1", "Add Server");
    DeleteSelected1 = action(server, "DeleteSelected1", "Delete Selected");
    server->addSeparator();
    StopServer1 = action(server, "StopServer1", "Stop Server");
    StartServer1 = action(server, "StartServer1", "Start Server");
    ReloadDatabase1 = action(server, "ReloadDatabase1", "Reload Database");
    RestartServer1 = action(server, "RestartServer1", "Restart Server");
    // No member holds this action. connectServerOperations and refreshCommands find it by its name
    // and use the result without a check, so the name must stay the same in all three places.
    action(server, "TestServer1", "Test Server");
    server->addSeparator();
    ViewDatabase1 = action(server, "ViewDatabase1", "View Database");
    ViewStatistics1 = action(server, "ViewStatistics1", "View Statistics");

    QMenu* utilities = menuBar()->addMenu("Utilities");
    GetCacheFile1 = action(utilities, "GetCacheFile1", "Get Cache File");
    BackupServer1 = action(utilities, "BackupServer1", "Backup Server");
    RestoreServer1 = action(utilities, "RestoreServer1", "Restore Server");
    utilities->addSeparator();
    ResetDomainDefaults1 = action(utilities, "ResetDomainDefaults1", "Reset Domain Defaults");
    ModifyTLD1 = action(utilities, "ModifyTLD1", "Modify TLD/Extensions");
    ResetReverseMapping1 = action(utilities, "ResetReverseMapping1", "Reset Reverse Mapping");

    QMenu* helpMenu = menuBar()->addMenu("Help");
    Help1 = action(helpMenu, "Help1", "Help");
    QuenforWebsite1 = action(helpMenu, "QuenforWebsite1", "Go to Quenfor Website");
    HomePage1 = action(helpMenu, "HomePage1", "Go to Vardolin Home Page");
    helpMenu->addSeparator();
    About1 = action(helpMenu, "About1", "About");

    // The debug switch has no menu entry of its own, only its shortcut.
    Dbug = new QAction("Dbug", this);
    Dbug->setObjectName("Dbug");
    Dbug->setShortcut(QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Backspace));
    Dbug->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only when its action belongs to a widget. As this one is in no menu, it is
    // added to the window itself.
    addAction(Dbug);

    // The actions left out here are connected later: the server commands in
    // connectServerOperations, adding and deleting a server in connectServerAdministration.
    connect(Exit1, &QAction::triggered, this, &Tdnsmain::Exit1Click);
    connect(ResetDomainDefaults1, &QAction::triggered, this, &Tdnsmain::ResetDomainDefaults1Click);
    connect(ModifyTLD1, &QAction::triggered, zoneCommands, &PrimaryZoneCommands::ModifyTLD1Click);
    connect(ResetReverseMapping1, &QAction::triggered, this, [this] { revui::ResetReverseMapping1Click(ws_, this); });
    connect(Help1, &QAction::triggered, this, &Tdnsmain::Help1Click);
    // Without a browser to start, the user is told where the page is.
    auto openPage = [this](const char* url) {
        // openUrl returns true when the page could be handed over, so the message below is reached
        // only after a failure.
        if (QDesktopServices::openUrl(QUrl(QString::fromLatin1(url)))) return;
        ws_.prompter.message(
            std::string("No web browser could be started to show ") + url + ". Open that address in your web browser.",
            "Attention!");
    };
    // openPage is copied into the lambda because the local helper is gone by the time the action
    // is triggered.
    connect(QuenforWebsite1, &QAction::triggered, this, [openPage] { openPage(kMakerWebsite); });
    connect(HomePage1, &QAction::triggered, this, [openPage] { openPage(kHomePage); });
    connect(About1, &QAction::triggered, this, &Tdnsmain::About1Click);
    connect(Dbug, &QAction::triggered, this, &Tdnsmain::DbugClick);
}

// ---------------------------------------------------------------------------
// Showing the working state

void Tdnsmain::refresh() {
    // While this is set servercomboboxChange returns at once, so that showing the state cannot set
    // off the loading of a server, which would itself end in another refresh.
    refreshing_ = true;
    refreshServerInfo();
    refreshCommands();
    refreshSetup();
    refreshDrives();
    cacheGroup->setTitle(qs(ws_.main.whatis));
    const QString cache = qs(ws_.main.richedit1);
    // Compared first, because setPlainText throws away the scroll position, the cursor and any
    // selection. Refreshes come often, and the user may be reading the file.
    if (richedit1->toPlainText() != cache) richedit1->setPlainText(cache);
    primaryZones->refresh();
    secondaryZones->refresh();
    secondaryReverse->refresh();
    utilities_->showSettings();
    refreshing_ = false;
}

void Tdnsmain::connectServerAdministration() {
    newservfrm_ = new Tnewservfrm(ws_, this, mapdialog_.get());
    // Connects the import with the new-server dialog and the directory question, so both must
    // exist by now.
    installServerImport(ws_, *newservfrm_, *directoryquest_);
    deleteserverfrm_ = new Tdeleteserverfrm(ws_, this);
    // The dialog works on ws_ and does not return a result to this window; its signals are what
    // tell it to show the state again. The same goes for the end of an import.
    connect(newservfrm_, &Tnewservfrm::left, this, &Tdnsmain::refresh);
    connect(newservfrm_, &Tnewservfrm::importEnded, this, &Tdnsmain::refresh);
    // After a deletion the server that stays active is shown from its files
    // again (the settings load on the way emptied the selector).
    connect(deleteserverfrm_, &Tdeleteserverfrm::deleted, serverOps, &ServerOperations::reloadViews);
    // Button and menu entry share one lambda each, so both ways of starting a command stay the
    // same.
    auto add = [this] { newservfrm_->showWizard(); };
    auto del = [this] {
        deleteserverfrm_->run();
        // Follows run whatever its outcome, so the window matches ws_ even when nothing was
        // deleted. The reload after an actual deletion comes through the signal connected above.
        refresh();
    };
    connect(AddServerBtn, &QPushButton::clicked, this, add);
    connect(AddServer1, &QAction::triggered, this, add);
    connect(DeleteServerBtn, &QPushButton::clicked, this, del);
    connect(DeleteSelected1, &QAction::triggered, this, del);
}

void Tdnsmain::connectServerOperations() {
    serverOps = installServerOperations(ws_, this);
    // Connects a button and a menu action to the same slot. Either may be null for a command that
    // has only one of them: Update Changes has no menu entry, and the backup and restore commands
    // have no button.
    auto both = [this](QPushButton* b, QAction* a, void (ServerOperations::*slot)()) {
        if (b) connect(b, &QPushButton::clicked, serverOps, slot);
        if (a) connect(a, &QAction::triggered, serverOps, slot);
    };
    both(StopServerBtn, StopServer1, &ServerOperations::StopServerBtnClick);
    both(StartServerBtn, StartServer1, &ServerOperations::StartServerBtnClick);
    both(ReloadDBBtn, ReloadDatabase1, &ServerOperations::ReloadDBBtnClick);
    both(ServerStatusBtn, RestartServer1, &ServerOperations::ServerStatusBtnClick);
    both(updatechangesbtn, nullptr, &ServerOperations::updatechangesbtnClick);
    both(ViewDataBaseBtn, ViewDatabase1, &ServerOperations::ViewDataBaseBtnClick);
    both(ViewStatsBtn, ViewStatistics1, &ServerOperations::ViewStatsBtnClick);
    both(retrieve, GetCacheFile1, &ServerOperations::retrieveClick);
    both(nullptr, BackupServer1, &ServerOperations::BackupServer1Click);
    both(nullptr, RestoreServer1, &ServerOperations::RestoreServer1Click);
    connect(serverOps, &ServerOperations::cacheChanged, this, &Tdnsmain::refresh);
    auto testServer = [this] { showTestServer(ws_, this); };
    connect(findChild<QPushButton*>("TestServerBtn"), &QPushButton::clicked, this, testServer);
    connect(findChild<QAction*>("TestServer1"), &QAction::triggered, this, testServer);
    // The handlers for Delete Primary and Fast Add call reloadViews without a refresh of their
    // own. They rely on this connection to bring the window up to date.
    connect(serverOps, &ServerOperations::viewsReloaded, this, &Tdnsmain::refresh);

    StartServerBtn->setToolTip("Start the selected DNS Server");
    StopServerBtn->setToolTip("Shut down the selected DNS Server");
    ReloadDBBtn->setToolTip("Reload the database of the selected DNS Server");
    ServerStatusBtn->setToolTip("Restart the selected DNS Server");
    ViewDataBaseBtn->setToolTip("View the database of the selected DNS Server");
    ViewStatsBtn->setToolTip("View Statistics on the selected DNS Server");

    // Where the root cache comes from: the registry's FTP server unless the
    // user names another.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("FTP Server:", cacheGroup));
    row->addWidget(serverOps->makeCacheServerEdit(cacheGroup), 1);
    // Index 1 puts the row between the editor at 0 and the row with the download button.
    static_cast<QVBoxLayout*>(cacheGroup->layout())->insertLayout(1, row);
}

void Tdnsmain::refreshServerInfo() {
    {
        // Clearing, filling and setting the text all change the edit field, and each change would
        // otherwise reach servercomboboxChange. The blocker ends with this scope, so the selector
        // reacts to the user again straight after.
        const QSignalBlocker block(servercombobox);
        QStringList items;
        for (const std::string& s : ws_.main.serverItems) items << qs(s);
        QStringList shown;
        for (int i = 0; i < servercombobox->count(); ++i) shown << servercombobox->itemText(i);
        // The list is rebuilt only when the names or their order differ; an unchanged list keeps
        // its current entry.
        if (shown != items) {
            servercombobox->clear();
            servercombobox->addItems(items);
            // Filling an empty combo box makes its first entry the current one. Taking that back
            // keeps a server from appearing selected before the stored text is set below.
            servercombobox->setCurrentIndex(-1);
        }
        const QString text = qs(ws_.main.servercomboboxText);
        if (servercombobox->currentText() != text) servercombobox->setEditText(text);
    }
    setLabelText(servername, ws_.main.servername);
    setLabelText(path, ws_.main.path);
    setLabelText(inifile, ws_.main.inifile);
    fillGrid(primarygrid, ws_.main.primarygrid);
    fillGrid(secondarygriddisplay, ws_.main.secondarygriddisplay);
}

void Tdnsmain::refreshCommands() {
    // While a long run dispatches window events, nothing else may start.
    const bool idle = !ws_.busy;
    // Server commands need a usable server and no long run in progress. With no server but an idle
    // program, Stop and Start are grey while the selector and Add New Server still work, since
    // those depend on idle alone.
    const bool on = ws_.main.serverCommandsEnabled && idle;
    for (QWidget* w :
         std::initializer_list<QWidget*>{StopServerBtn, StartServerBtn, ReloadDBBtn, ServerStatusBtn, ViewDataBaseBtn,
                                         ViewStatsBtn, createprimwiz, fastaddbtn, updatechangesbtn, saveit, retrieve})
        w->setEnabled(on);
    for (QWidget* w : std::initializer_list<QWidget*>{servercombobox, AddServerBtn, DeleteServerBtn, primaryZones})
        w->setEnabled(idle);
    // Greys every menu at once during a long run, including entries such as Exit that have no rule
    // of their own.
    menuBar()->setEnabled(idle);
    for (QAction* a : {DeleteSelected1, StopServer1, StartServer1, ReloadDatabase1, RestartServer1, ViewDatabase1,
                       ViewStatistics1, GetCacheFile1, BackupServer1, RestoreServer1})
        a->setEnabled(on);
    findChild<QPushButton*>("TestServerBtn")->setEnabled(on);
    findChild<QPushButton*>("ReplicationBtn")->setEnabled(on);
    findChild<QAction*>("TestServer1")->setEnabled(on);
    // Has its own flag in the state, apart from that of the server commands, so it can be grey
    // while Fast Add is available.
    deleteprim->setEnabled(ws_.main.deleteprimEnabled && idle);
    Button1->setVisible(ws_.main.Button1Visible);
    // "New Secondary", "Del Secondary", "Reverse Mapping" and the reverse
    // range buttons follow their panels.
}

void Tdnsmain::refreshSetup() {
    // Reads each string through its member pointer. New fields made by setupEdit are covered here
    // without a change.
    for (const SetupField& f : setupFields_) setEditText(f.edit, ws_.main.*f.field);
    autoback->setChecked(ws_.main.autoback);
    setEditText(nicport, std::to_string(ws_.mail.port));
    nictls->setChecked(ws_.mail.requireTls);
}

void Tdnsmain::refreshDrives() {
    const auto& entries = ws_.drives.entries();
    // Sets the number of rows before the cells are filled, and removes the rows left over when a
    // letter was taken out. The order shown is that of entries().
    drivegrid->setRowCount(int(entries.size()));
    int r = 0;
    for (const auto& [letter, folder] : entries) {
        drivegrid->setItem(r, 0, new QTableWidgetItem(QString(QChar(letter)) + ":"));
        drivegrid->setItem(r, 1, new QTableWidgetItem(qs(folder)));
        ++r;
    }
}

// Writes to a label of its own, not through showMessage, so the text stays until the next call
// replaces it.
void Tdnsmain::setStatusText(std::string_view text) { statusPanel_->setText(qs(text)); }

QString Tdnsmain::statusText() const { return statusPanel_->text(); }

// ---------------------------------------------------------------------------
// Start-up and ending

void Tdnsmain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // A show event also comes when the window is shown again later. formShowQueued_ covers the
    // time until the queued call runs and formShown_ the time after, so the start-up runs once.
    if (!formShown_ && !formShowQueued_) {
        formShowQueued_ = true;
        // After the window has appeared, so that the questions of the start-up
        // come up over it.
        QTimer::singleShot(0, this, &Tdnsmain::FormShow);
    }
}

void Tdnsmain::FormShow() {
    if (formShown_) return;
    // Set before the work begins: the start-up may put questions to the user, events go on
    // meanwhile, and a second call must return at once.
    formShown_ = true;

    help_->locatePages(qs(ws_.main.exepath));
    StartWorkspace(ws_);
    // Shows the loaded state before the step for the administrator's address. The refresh at the
    // end picks up what that step and the cache file have changed.
    refresh();
    EnsureAdminAddress(ws_);

    // The cache text is replaced only if the path can be resolved, names a regular file and can be
    // read. Failing any of these, richedit1 keeps what StartWorkspace left in it, without a
    // message.
    if (auto cache = ws_.locate(platform::joinPath(ws_.main.exepath, "cache.tmp"));
        cache && std::filesystem::is_regular_file(*cache))
        if (auto text = platform::readFile(*cache)) ws_.main.richedit1 = *text;
    refresh();
}

void Tdnsmain::closeEvent(QCloseEvent* e) {
    // Long work owns the working state until it ends: the window waits.
    if (LongWork::active()) {
        e->ignore();
        return;
    }
    // exiting_ is set by Exit1Click alone, so closing by the title bar saves the settings and the
    // Exit command does not.
    if (!exiting_) SaveSettings(ws_);
    // The window's place is kept however the program ends.
    storePlacement();
    e->accept();
    QMainWindow::closeEvent(e);
    // Sent last, when the settings and the place have been dealt with, so a receiver finds them
    // already stored.
    emit closed();
}

void Tdnsmain::Exit1Click() {
    // Ends at once, without saving the settings.
    exiting_ = true;
    // Goes through closeEvent like any other closing, so long work still keeps the window open and
    // its place is still stored; just the saving of the settings is left out.
    close();
}

// ---------------------------------------------------------------------------
// Handlers

void Tdnsmain::servercomboboxChange(const QString& text) {
    if (refreshing_) return;
    // The name goes into the state first, because SelectServer is given nothing but ws_ to learn
    // which server is meant.
    ws_.main.servercomboboxText = ss(text);
    // Loading and the automatic backup of a large server take a while: the
    // window keeps turning meanwhile.
    LongWork::run(ws_, this, "Loading Data Files...", [this] { SelectServer(ws_); });
    // Puts back into the selector whatever text the selection left in ws_, along with the files
    // and zones of the server.
    refresh();
}

void Tdnsmain::savedefaultserverClick() {
    // Reads no widgets: the handlers of the setup fields have put every accepted change into ws_
    // already. The refresh shows any value changed on the way.
    UpdateDefaults(ws_);
    refresh();
}

// Only observes. The event is passed on in every case, so the field handles its own loss of focus
// as usual.
bool Tdnsmain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Leaving the field, not a box or another window taking the focus.
        auto* fe = static_cast<QFocusEvent*>(event);
        // Tab or a click into another field counts as leaving. Switching to another program,
        // opening the field's context menu or going to the menu bar does not, so a half-typed
        // value is not checked while the user is briefly elsewhere.
        if (fe->reason() != Qt::ActiveWindowFocusReason && fe->reason() != Qt::PopupFocusReason &&
            fe->reason() != Qt::MenuBarFocusReason)
            if (auto* e = qobject_cast<QLineEdit*>(watched)) soaFieldExit(e);
    }
    return QMainWindow::eventFilter(watched, event);
}

// Finds the field by comparing pointers, so it depends on buildSetup having stored the five edits.
// An edit that is none of them is ignored.
void Tdnsmain::soaFieldExit(QLineEdit* edit) {
    SoaDefaultField field;
    if (edit == defaultserial) field = SoaDefaultField::Serial;
    else if (edit == defaultrefresh) field = SoaDefaultField::Refresh;
    else if (edit == defaultretry) field = SoaDefaultField::Retry;
    else if (edit == defaultexpire) field = SoaDefaultField::Expire;
    else if (edit == defaultminimum) field = SoaDefaultField::Minimum;
    else return;
    // The check runs after the focus has moved on.
    QTimer::singleShot(0, this, [this, field] {
        // field is captured by value, as soaFieldExit has returned by now. With the window as the
        // timer's context, the call is dropped if the window is gone. The refresh shows the value
        // that the check left in ws_.
        CheckSoaDefaultField(ws_, field);
        refresh();
    });
}

void Tdnsmain::drivegridClick(int row) {
    QTableWidgetItem* letter = drivegrid->item(row, 0);
    QTableWidgetItem* folder = drivegrid->item(row, 1);
    if (!letter || !folder) return;
    // The cell holds the letter with a colon, so "D:" is cut to "D", which matches the data of
    // index 3. When nothing matches, findData gives -1 and the chosen letter stays.
    int i = driveletter->findData(letter->text().left(1));
    if (i >= 0) driveletter->setCurrentIndex(i);
    drivefolder->setText(folder->text());
}

void Tdnsmain::drivebrowseClick() {
    QString start = drivefolder->text();
    QString dir = QFileDialog::getExistingDirectory(this, "Folder of drive " + driveletter->currentText(), start);
    // A cancelled dialog returns an empty string and leaves the typed folder alone. A chosen one
    // only fills the field; Set is what enters it in the table.
    if (!dir.isEmpty()) drivefolder->setText(dir);
}

void Tdnsmain::drivesetClick() {
    const std::string folder = ss(drivefolder->text().trimmed());
    // The empty test must come first, since front needs at least one character. "srv/dns/c" is
    // refused, while "/srv/dns/c" with blanks around it is accepted because the ends were trimmed.
    if (folder.empty() || folder.front() != '/') {
        ws_.prompter.message(
            "Enter the full path of a folder of this computer (beginning with \"/\") for the drive letter.",
            "Attention!");
        return;
    }
    // Taking the first character needs non-empty data. The box starts at C and drivegridClick
    // moves it only to entries it found, so an item with a letter is selected.
    const char letter = driveletter->currentData().toString().toLatin1().at(0);
    ws_.drives.set(letter, folder);
    refresh();
}

void Tdnsmain::driveremoveClick() {
    const char letter = driveletter->currentData().toString().toLatin1().at(0);
    ws_.drives.remove(letter);
    drivefolder->clear();
    refresh();
}

void Tdnsmain::ResetDomainDefaults1Click() {
    ResetDomainDefaults(ws_);
    refresh();
}

void Tdnsmain::Help1Click() { help_->showTopic(kHelpContents); }

void Tdnsmain::About1Click() {
    TAboutBox about(this);
    // Sizes the box before it is centred, because centring has to know the final height of the
    // wrapped text.
    about.adjustSize();
    centerOnScreen(&about);
    about.exec();
}

void Tdnsmain::DbugClick() {
    DebugLog& log = ws_.debug;
    if (!log.on()) {
        ws_.prompter.message("Vardolin Debug Logging Activated.", "Attention!");
        std::error_code ec;
        // With an error code passed in, a failure does not throw. It is not reported here either,
        // so switching the log on goes ahead without the folder.
        std::filesystem::create_directories(log.file().parent_path(), ec);
        // The empty file is written only when none exists, which keeps the entries of earlier
        // sessions.
        if (!std::filesystem::exists(log.file(), ec)) (void)platform::writeFileAtomic(log.file(), "");
        // Written just before the switch goes on. In the other branch the closing line is written
        // just after it goes off, so the two marks enclose the logged stretch.
        log.write("Vardolin Debug Log Activated At " + ss(now()));
        log.setOn(true);
    } else {
        ws_.prompter.message("Vardolin Debug Logging Disabled.", "Attention!");
        log.setOn(false);
        log.write("Vardolin Debug Log Deactivated At " + ss(now()));
    }
}

}  // namespace vardolin::ui
