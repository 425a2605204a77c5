/*
 * Shows the new server wizard as a window and leaves its decisions to the functions of namespace
 * vardolin. The two sides share wiz_: a page button other than Help first copies the edits into it
 * with readFields, then calls the logic, then calls after(), which redraws the window from wiz_
 * and, once the logic has cleared wiz_.visible, hides it and emits left(). The import buttons make
 * the same round through runImport, which also puts the workspace back when the import reports
 * failure. The constructor has to build all pages before it calls showState, because that touches
 * widgets of each of them.
 */
#include "admin/ui/newserver.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/ui/qtprompter.h"
#include "server/notifications.h"
#include "server/ui/mapquest.h"

namespace vardolin::ui {

namespace {

constexpr int kTextWidth = 480;  // the explanatory texts wrap at this width

constexpr const char* kCaption = "New Server Wizard";
// Fills the %1 in the hint and the label of the domain field. The help text of page 1 spells the
// same name out, so a change here has to be made there too.
constexpr const char* kExampleDomain = "quenfor.com";

// The page texts become wrapping labels whose height is worked out from the text, so a longer text
// makes its page taller. The help texts further down scroll in their own window instead.
constexpr const char* kPage1Text =
    "Welcome to the Server Wizard.  It adds a DNS server to the servers you manage: it sets up the server's data "
    "directory, writes its first boot file and makes it the active server.  Hover over any field to see a hint, "
    "or press Help for more about this page.";
constexpr const char* kPage2Text1 =
    "This section of the server wizard is intended to find the Windows directory on the computer where the DNS "
    "server is running. If you are administering a remote server, the drive must be mapped to your machine.";
constexpr const char* kPage2Text2 = "Locate the windows directory where your Vardolin server is running.";
constexpr const char* kPage3Text =
    "Be sure that all fields are filled in.  If you do not know what some of the fields are for, hover over them "
    "with your mouse and wait for a hint to pop up.";

constexpr const char* kHelp1Text =
    "Server's Computer Name\n"
    "Enter the computer name of the machine the DNS server runs on: its short network name, not the fully "
    "qualified one (\"alpha\", not \"alpha.quenfor.com\").  Look it up in the network settings of the server's "
    "own machine, not of the computer you are administering from.  \"Browse\" lets you pick the computer from "
    "the folders where the computers of your network are reached.\n\n"
    "Domain Name\n"
    "Enter the main internet domain the server belongs to, for example quenfor.com.  The wizard puts the "
    "computer name in front of it, so that the server is known by its fully qualified host name "
    "(alpha.quenfor.com.).\n\n"
    "Server's Operating System\n"
    "Choose the operating system of the server's machine (not of this computer).  It decides which server "
    "commands Vardolin can give and how the Windows directory is found on the next page.\n\n"
    "Take Control of a server on a networked computer\n"
    "Records a DNS server that already runs on another computer of your network, as it is.  Its boot file and "
    "zone files stay where they are and are edited in place.  Fill in the computer name and the domain first.\n\n"
    "Import Server from a networked computer\n"
    "Makes an exact copy of a DNS server of another computer, boot file and zone files, in a Windows directory "
    "you choose, and records the copy.\n\n"
    "Convert imported server files to secondary\n"
    "Check this before you click on Import: the zone files are not copied, and every primary zone of the "
    "imported server becomes a secondary zone of the master whose address you give.";
constexpr const char* kHelp2Text =
    "Locate the Windows directory of the computer where the DNS server is running; the server's boot file "
    "\"named.boot\" is written there, and its zone files go into the folder vardolin\\zones under it, which the "
    "wizard creates.\n\n"
    "On Windows 95 and on Windows NT 4.0 or later, press \"Browse\" and choose the folder.\n\n"
    "On Windows NT 3.51 there is no network neighborhood: type the path of the Windows directory into the field "
    "instead.\n\n"
    "If the server runs on another computer, that computer's drive must be mapped to a drive letter of your "
    "machine first.  When the drive is not C, the wizard asks whether it lies on a networked computer, and then "
    "for the drive letter the server uses on its own machine.\n\n"
    "A folder whose name does not contain both WINNT and WINDOWS is confirmed with you before it is used, and an "
    "existing named.boot is only overwritten when you agree.";
constexpr const char* kHelp3Text =
    "The fields of this page are filled in for you: the administrator's e-mail address from the Setup page and "
    "the usual start of authority values.  You may leave them as they are.\n\n"
    "Server Administrator's E-Mail Address: the mailbox of the person responsible for the server.\n"
    "Starting S/N: the first serial number of the zones.\n"
    "Refresh Time: how often secondary servers check for changes, in seconds.\n"
    "Retry every: how long a secondary server waits before trying again after a failed check, in seconds.\n"
    "Expire after: how long a secondary server keeps answering without reaching the primary, in seconds.\n"
    "Time To Live: how long other servers may keep the answers they were given, in seconds.\n\n"
    "Press \"Finish\" to create the server: its folders and boot file are written, it is added to your servers "
    "and becomes the active server.";

QPushButton* makeButton(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // In a dialog a push button is auto-default unless told otherwise, and would then take over
    // Enter as soon as it has the focus. Switched off, Enter stays with the button that showState
    // marks as default.
    b->setAutoDefault(false);
    b->setMinimumWidth(85);
    return b;
}

// An empty hint sets neither tool tip nor status tip; the hidden edits filename and dfiles are
// made that way.
QLineEdit* makeEdit(const char* name, const QString& hint, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (!hint.isEmpty()) {
        e->setToolTip(hint);
        e->setStatusTip(hint);
    }
    return e;
}

// A path for a word-wrapping label: a zero-width space after every
// separator lets a long path wrap there instead of running out of the window.
QString wrappablePath(const std::string& path) {
    // For display only: C:\WINNT\system32 gets an invisible character after each of its two
    // backslashes and is then no longer a usable path. Nothing may read the result back as a
    // directory.
    QString out;
    for (QChar c : qs(path)) {
        out += c;
        if (c == QLatin1Char('\\') || c == QLatin1Char('/')) out += QChar(0x200B);
    }
    return out;
}

QLabel* wrapped(const char* text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setFixedWidth(kTextWidth);
    // The window's layout does not ask a wrapping label how tall it gets at
    // its width; without this the page may be made too short for its text
    // and the controls under it squeezed (as at a large scale).
    l->setMinimumHeight(l->heightForWidth(kTextWidth));
    return l;
}

// A page: the heading "Server Wizard" and its explanatory texts.
QWidget* makePage(const char* objectName, std::initializer_list<const char*> texts) {
    // Made without a parent: the page belongs to nobody until Notebook1 takes it over at the end
    // of the constructor.
    auto* page = new QWidget;
    page->setObjectName(objectName);
    // The constructor casts page->layout() back to QVBoxLayout without a check, so the layout has
    // to stay of this type.
    auto* v = new QVBoxLayout(page);
    auto* heading = new QLabel("Server Wizard", page);
    QFont f = heading->font();
    f.setBold(true);
    // Relative to the font in use, so the heading grows with the user's setting: 10 points become
    // 13.
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);
    v->addWidget(heading);
    for (const char* t : texts) v->addWidget(wrapped(t, page));
    v->addSpacing(8);
    return page;
}

// Call this last for a page, since it appends to the layout. The stretch above the row pushes the
// buttons to the bottom edge, so they stay there on a page with less content than the tallest one;
// the stretch inside the row keeps the left group and the right group apart.
void addButtonRow(QVBoxLayout* page, std::initializer_list<QPushButton*> left,
                  std::initializer_list<QPushButton*> right) {
    auto* row = new QHBoxLayout;
    for (QPushButton* b : left) row->addWidget(b);
    row->addStretch(1);
    for (QPushButton* b : right) row->addWidget(b);
    page->addStretch(1);
    page->addSpacing(10);
    page->addLayout(row);
}

}  // namespace

// Built once and shown again by each exec(): accept() only hides the dialog, so the text is still
// there the next time. The parent owns it.
Thelp::Thelp(const char* objectName, const QString& caption, const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setModal(true);
    Memo1 = new QPlainTextEdit(text, this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setMinimumSize(440, 300);
    Button1 = new QPushButton("Close", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    auto* v = new QVBoxLayout(this);
    v->addWidget(Memo1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(Button1);
    v->addLayout(row);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

// Works in a fixed order: the drive question, the three pages, the stack that holds them, the help
// windows, the connections, and last the first drawing from wiz_. The workspace is kept by
// reference and has to outlive the window.
Tnewservfrm::Tnewservfrm(Workspace& ws, QWidget* mainWindow, Tmapdialog* mapdialog)
    // Modal to the main window, which takes no input while the wizard is
    // shown; above it, though not above every window, so that the questions
    // of its checks come out on top of it.
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint),
      ws_(ws) {
    setObjectName("newservfrm");
    setWindowTitle(kCaption);
    // Has to be set before the window is shown, as Qt does not apply a change of modality to a
    // window that is already visible.
    setWindowModality(Qt::WindowModal);

    if (mapdialog) {
        // Only the Qt prompter can take a dialog; with another kind of prompter mapdialog stays
        // unconnected and the wizard works on without it.
        if (auto* qt = dynamic_cast<QtPrompter*>(&ws.prompter)) {
            // The lambda holds the bare mapdialog pointer and stays with the prompter, not with
            // this window, so mapdialog has to live as long as the prompter may ask the question.
            qt->setDriveMappingDialog([mapdialog](std::string_view letter) -> std::optional<std::string> {
                mapdialog->prepare(std::string(letter));
                // The question comes under the hourglass of "Finish" or an
                // import; it gets the normal cursor while it is open.
                const bool overridden = QApplication::overrideCursor() != nullptr;
                // Override cursors form a stack. The arrow is pushed only on top of an existing
                // one, and the remembered flag makes sure that exactly this push is undone; asking
                // overrideCursor() again after exec() would find the arrow itself.
                if (overridden) QApplication::setOverrideCursor(Qt::ArrowCursor);
                const int result = mapdialog->exec();
                if (overridden) QApplication::restoreOverrideCursor();
                // Cancel and the close box both end here, so the caller can tell "no answer" from
                // an accepted drive letter.
                if (result != QDialog::Accepted) return std::nullopt;
                return mapdialog->dletter();
            });
        }
    }

    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName("Notebook1");

    // Page 1: the server.
    {
        page1 = makePage("page1", {kPage1Text});
        setHelpTopic(page1, 1076);  // every field of the page without a topic of its own
        auto* v = static_cast<QVBoxLayout*>(page1->layout());
        auto* grid = new QGridLayout;
        name = makeEdit("name",
                        "Enter the computer name of the server's own machine: its short name, not the fully "
                        "qualified one.",
                        page1);
        setHelpTopic(name, 1000);
        Button1 = makeButton("Button1", "Browse", page1);
        Button1->setToolTip("Choose the server's computer.");
        firstzone =
            makeEdit("firstzone",
                     QString("Enter the server's main internet domain, for example %1.").arg(kExampleDomain), page1);
        defaultos = new QComboBox(page1);
        defaultos->setObjectName("defaultos");
        // The texts double as keys: showState looks wiz_.defaultos up among them and readFields
        // stores the chosen text. A value that is not in the list selects nothing, and the next
        // readFields then stores an empty string.
        for (const std::string& os : ServerOperatingSystems()) defaultos->addItem(qs(os));
        defaultos->setToolTip("Choose the operating system of the server's machine.");
        setHelpTopic(defaultos, 1076);
        // Never shown, yet part of the round trip: readFields takes wiz_.filename from this edit
        // and showState writes it back, so it has to exist and hold the right text.
        filename = makeEdit("filename", {}, page1);
        filename->setText("named.boot");
        filename->setReadOnly(true);
        filename->hide();

        auto* nameLabel = new QLabel("Server's Computer Name", page1);
        nameLabel->setBuddy(name);
        auto* zoneLabel = new QLabel(QString("Domain Name (e.g. %1)").arg(kExampleDomain), page1);
        zoneLabel->setBuddy(firstzone);
        auto* osLabel = new QLabel("Server's Operating System", page1);
        osLabel->setBuddy(defaultos);
        grid->addWidget(nameLabel, 0, 0);
        grid->addWidget(name, 0, 1);
        grid->addWidget(Button1, 0, 2);
        grid->addWidget(zoneLabel, 1, 0);
        grid->addWidget(firstzone, 1, 1);
        grid->addWidget(osLabel, 2, 0);
        grid->addWidget(defaultos, 2, 1);
        grid->setColumnStretch(1, 1);
        v->addLayout(grid);

        auto* imports = new QGroupBox("Servers already running on another computer", page1);
        // Starts out enabled like any button; setImportHandler, called at the end of the
        // constructor, sets the real state of both import buttons.
        ctlimport = makeButton("ctlimport", "Take Control of a server on a networked computer", imports);
        ctlimport->setToolTip(
            "Allows you to control another DNS server on a networked machine without setting up an actual server "
            "on this computer.");
        copyimport = makeButton("copyimport", "Import Server from a networked computer", imports);
        copyimport->setToolTip(
            "Allows you to make an exact replica of another DNS server on a networked computer.  If you check "
            "'Secondary', it will make the replica and convert it from a primary to a secondary server.");
        secondary = new QCheckBox("Convert imported server files to secondary", imports);
        secondary->setObjectName("secondary");
        secondary->setToolTip(
            "Check this before you click on Import, and all primary zones imported will be converted to secondary "
            "zones.");
        auto* iv = new QVBoxLayout(imports);
        iv->addWidget(ctlimport);
        iv->addWidget(copyimport);
        iv->addWidget(secondary);
        v->addSpacing(6);
        v->addWidget(imports);

        helpbtn1 = makeButton("helpbtn1", "&Help", page1);
        cancel = makeButton("cancel", "Cancel", page1);
        BitBtn3 = makeButton("BitBtn3", "Next", page1);
        addButtonRow(v, {helpbtn1}, {cancel, BitBtn3});
        // The fields first, top to bottom; the computer's picker after them.
        QWidget* const chain[] = {name,       firstzone, defaultos, Button1, ctlimport,
                                  copyimport, secondary, helpbtn1,  cancel,  BitBtn3};
        // Each call puts one widget behind its predecessor, so the pairs have to run from the
        // front: name to firstzone, then firstzone to defaultos, and so on. A new field of this
        // page needs its place in the array.
        for (std::size_t i = 1; i < std::size(chain); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
    }

    // Page 2: the Windows directory.
    {
        page2 = makePage("page2", {kPage2Text1, kPage2Text2});
        setHelpTopic(page2, 1092);  // every field of the page without a topic of its own
        auto* v = static_cast<QVBoxLayout*>(page2->layout());
        browsebtn = makeButton("browsebtn", "Browse", page2);
        browsebtn->setToolTip("Browse for the Windows directory of the server's computer.");
        // The browse button with this label pair and the typed directory below share one grid.
        // showState makes one of the two sets visible, and the rows of the hidden one take up no
        // widget height.
        choiceLabel = new QLabel("Current Choice:", page2);
        dirlabel = new QLabel("Not Selected", page2);
        dirlabel->setObjectName("dirlabel");
        dirlabel->setWordWrap(true);
        dirlabel->setMinimumWidth(360);
        // Filled by showState but not read by readFields: the value travels from the logic to the
        // window only.
        dfiles = makeEdit("dfiles", {}, page2);
        dfiles->hide();
        windowsdirLabel = new QLabel("Windows Directory:", page2);
        windowsdir = makeEdit("windowsdir",
                              "Windows NT 3.x has no network neighborhood: type the UNC path of the Windows "
                              "directory where the DNS server is running.",
                              page2);
        setHelpTopic(windowsdir, 1092);
        windowsdirLabel->setBuddy(windowsdir);

        auto* grid = new QGridLayout;
        grid->addWidget(browsebtn, 0, 0);
        grid->addWidget(choiceLabel, 1, 0);
        grid->addWidget(dirlabel, 1, 1);
        grid->addWidget(windowsdirLabel, 2, 0);
        grid->addWidget(windowsdir, 2, 1);
        grid->setColumnStretch(1, 1);
        v->addLayout(grid);

        helpbtn2 = makeButton("helpbtn2", "&Help", page2);
        BitBtn4 = makeButton("BitBtn4", "Back", page2);
        BitBtn1 = makeButton("BitBtn1", "Next", page2);
        addButtonRow(v, {helpbtn2}, {BitBtn4, BitBtn1});
    }

    // Page 3: the server's defaults.
    {
        page3 = makePage("page3", {kPage3Text});
        setHelpTopic(page3, 1093);  // every field of the page without a topic of its own
        auto* v = static_cast<QVBoxLayout*>(page3->layout());
        emailaddr = makeEdit("emailaddr", "The e-mail address of the person responsible for this server.", page3);
        emailaddr->setMinimumWidth(240);
        serial = makeEdit("serial", "The first serial number of the server's zones.", page3);
        refresh = makeEdit("refresh", "How often secondary servers check for changes.", page3);
        retry = makeEdit("retry", "How long a secondary waits before it tries again after a failed check.", page3);
        expire = makeEdit("expire", "How long a secondary keeps answering when it cannot reach the primary.", page3);
        minimum = makeEdit("minimum", "How long other servers may keep the answers they were given.", page3);

        auto* grid = new QGridLayout;
        // Caption, edit and whether the value is a time. The flag adds the unit in the third
        // column; the mail address and the serial number have none.
        const std::tuple<const char*, QLineEdit*, bool> rows[] = {
            {"Server Administrator's E-Mail Address :", emailaddr, false},
            {"Starting S/N", serial, false},
            {"Refresh Time", refresh, true},
            {"Retry every", retry, true},
            {"Expire after", expire, true},
            {"Time To Live", minimum, true},
        };
        int r = 0;
        for (const auto& [caption, edit, seconds] : rows) {
            auto* label = new QLabel(caption, page3);
            label->setBuddy(edit);
            grid->addWidget(label, r, 0);
            grid->addWidget(edit, r, 1);
            if (seconds) grid->addWidget(new QLabel("seconds", page3), r, 2);
            ++r;
        }
        grid->setColumnStretch(1, 1);
        v->addLayout(grid);

        helpbtn3 = makeButton("helpbtn3", "&Help", page3);
        BitBtn5 = makeButton("BitBtn5", "Back", page3);
        BitBtn6 = makeButton("BitBtn6", "Finish", page3);
        addButtonRow(v, {helpbtn3}, {BitBtn5, BitBtn6});
    }

    // The order matters: the stack numbers the pages 0, 1 and 2 as they are added, and showState
    // computes that index from wiz_.page. Adding a page also makes the stack its parent.
    Notebook1->addWidget(page1);
    Notebook1->addWidget(page2);
    Notebook1->addWidget(page3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Notebook1);

    help1 = new Thelp("help1", "New Server Wizard Help", kHelp1Text, this);
    help2 = new Thelp("help2", "New Server Wizard - Page 2", kHelp2Text, this);
    help3 = new Thelp("help3", "New Server Wizard - Page 3", kHelp3Text, this);

    connect(Button1, &QPushButton::clicked, this, &Tnewservfrm::Button1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tnewservfrm::BitBtn3Click);
    connect(cancel, &QPushButton::clicked, this, &Tnewservfrm::cancelClick);
    connect(ctlimport, &QPushButton::clicked, this, &Tnewservfrm::ctlimportClick);
    connect(copyimport, &QPushButton::clicked, this, &Tnewservfrm::copyimportClick);
    connect(browsebtn, &QPushButton::clicked, this, &Tnewservfrm::browsebtnClick);
    connect(BitBtn4, &QPushButton::clicked, this, &Tnewservfrm::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tnewservfrm::BitBtn1Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tnewservfrm::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Tnewservfrm::BitBtn6Click);
    // The help window itself is the context object, so the connection ends with it. These buttons
    // skip readFields and after(), since help changes nothing in wiz_.
    connect(helpbtn1, &QPushButton::clicked, help1, [this] { help1->exec(); });
    connect(helpbtn2, &QPushButton::clicked, help2, [this] { help2->exec(); });
    connect(helpbtn3, &QPushButton::clicked, help3, [this] { help3->exec(); });

    // "Finish" hides the wizard in its middle, before the server is loaded.
    wiz_.hideWindow = [this] { hide(); };

    // No handler yet, so this disables both import buttons. It has to come after page 1 has
    // created them.
    setImportHandler({});
    showState();
}

// Replaces any earlier handler. An empty one is allowed and greys the buttons out, which keeps
// their state and import_ in step.
void Tnewservfrm::setImportHandler(ImportHandler handler) {
    import_ = std::move(handler);
    ctlimport->setEnabled(bool(import_));
    copyimport->setEnabled(bool(import_));
}

// The logic prepares wiz_ first and showState then draws it, so text left in the edits from an
// earlier run is overwritten and not read.
void Tnewservfrm::showWizard() {
    vardolin::ShowNewServerWizard(ws_, wiz_);
    showState();
    // A wizard that is already open stays where the user has moved it; only a hidden one is sized
    // and centred. The raise and activate calls below bring an open one to the front.
    if (!isVisible()) {
        adjustSize();
        centerOnScreen(this);
    }
    show();
    raise();
    activateWindow();
    // showState moves the focus only when the page changes, so a wizard that was left on page 1
    // would otherwise keep the focus where it last was.
    name->setFocus();
}

// Has to run before the logic is called: the showState that follows writes wiz_ into the edits,
// and anything typed but not copied here would be lost. The page, the visible flag,
// windowsdirInUse, dirlabel and dfiles are left out, because the user cannot edit them in the
// window.
void Tnewservfrm::readFields() {
    wiz_.name = ss(name->text());
    wiz_.firstzone = ss(firstzone->text());
    wiz_.defaultos = ss(defaultos->currentText());
    wiz_.filename = ss(filename->text());
    wiz_.secondary = secondary->isChecked();
    wiz_.windowsdir = ss(windowsdir->text());
    wiz_.emailaddr = ss(emailaddr->text());
    wiz_.serial = ss(serial->text());
    wiz_.refresh = ss(refresh->text());
    wiz_.retry = ss(retry->text());
    wiz_.expire = ss(expire->text());
    wiz_.minimum = ss(minimum->text());
}

// The counterpart of readFields, and the one place where the widgets follow wiz_. It may be called
// at any time after construction, also when nothing has changed, and then leaves the focus alone.
void Tnewservfrm::showState() {
    name->setText(qs(wiz_.name));
    firstzone->setText(qs(wiz_.firstzone));
    defaultos->setCurrentIndex(defaultos->findText(qs(wiz_.defaultos)));
    filename->setText(qs(wiz_.filename));
    secondary->setChecked(wiz_.secondary);
    // The label gets the text with the break marks and the tool tip the plain path. As readFields
    // skips the label, the marks do not reach wiz_.
    dirlabel->setText(wrappablePath(wiz_.dirlabel));
    dirlabel->setToolTip(qs(wiz_.dirlabel));
    dfiles->setText(qs(wiz_.dfiles));
    windowsdir->setText(qs(wiz_.windowsdir));
    emailaddr->setText(qs(wiz_.emailaddr));
    serial->setText(qs(wiz_.serial));
    refresh->setText(qs(wiz_.refresh));
    retry->setText(qs(wiz_.retry));
    expire->setText(qs(wiz_.expire));
    minimum->setText(qs(wiz_.minimum));

    // Windows NT 3.x: the typed directory instead of the browsers.
    const bool typed = wiz_.windowsdirInUse;
    // Done before the focus is set further down: a hidden widget cannot show the focus, so the set
    // that is in use has to be visible by then.
    Button1->setVisible(!typed);
    browsebtn->setVisible(!typed);
    choiceLabel->setVisible(!typed);
    dirlabel->setVisible(!typed);
    windowsdirLabel->setVisible(typed);
    windowsdir->setVisible(typed);

    // The logic counts pages from 1 and the stack from 0. Page 2 gives index 1, which makes
    // BitBtn1 the default button and puts the focus on browsebtn, or on windowsdir when the
    // directory is typed.
    const int index = int(wiz_.page) - 1;
    // Enter presses the page's forward button, from the first showing on.
    QPushButton* next = index == 0 ? BitBtn3 : index == 1 ? BitBtn1 : BitBtn6;
    for (QPushButton* b : {BitBtn3, BitBtn1, BitBtn6}) b->setDefault(b == next);
    // Focus moves only with a page change. When a button leaves the wizard on the same page, for
    // instance because a check failed, the user stays in the field he was in.
    if (Notebook1->currentIndex() != index) {
        Notebook1->setCurrentIndex(index);
        QWidget* first = index == 0   ? static_cast<QWidget*>(name)
                         : index == 1 ? (typed ? static_cast<QWidget*>(windowsdir) : browsebtn)
                                      : emailaddr;
        first->setFocus();
    }
}

// Ends each button's round. The logic decides through wiz_.visible whether the wizard stays;
// hiding a window that hideWindow has already hidden does no harm, and left() is emitted here in
// that case too.
void Tnewservfrm::after() {
    showState();
    if (wiz_.visible) return;
    hide();
    emit left();
}

// The pattern of the handlers below. The prefix vardolin:: is needed: without it the name would
// mean this member function, which takes no arguments, and not the logic's function.
void Tnewservfrm::Button1Click() {
    readFields();
    vardolin::Button1Click(ws_, wiz_);
    after();
}

void Tnewservfrm::BitBtn3Click() {
    readFields();
    vardolin::BitBtn3Click(ws_, wiz_);
    after();
}

// Does not close the window itself. Only when the logic has cleared wiz_.visible does after() hide
// it and emit left().
void Tnewservfrm::cancelClick() {
    readFields();
    vardolin::cancelClick(ws_, wiz_);
    after();
}

void Tnewservfrm::browsebtnClick() {
    readFields();
    vardolin::browsebtnClick(ws_, wiz_);
    after();
}

// Going back reads the fields as well, so what was typed on the page being left is still there
// when the user returns to it.
void Tnewservfrm::BitBtn4Click() {
    readFields();
    vardolin::BitBtn4Click(ws_, wiz_);
    after();
}

void Tnewservfrm::BitBtn1Click() {
    readFields();
    vardolin::BitBtn1Click(ws_, wiz_);
    after();
}

void Tnewservfrm::BitBtn5Click() {
    readFields();
    vardolin::BitBtn5Click(ws_, wiz_);
    after();
}

// hideWindow may hide the window while the logic is still running, but left() waits for after(),
// so the main window hears of it only when the logic has returned.
void Tnewservfrm::BitBtn6Click() {
    readFields();
    // A finished wizard has hidden itself before the server's first load.
    vardolin::BitBtn6Click(ws_, wiz_);
    after();
}

// Both import buttons come here, and copy tells them apart. Without a handler nothing happens and
// neither signal is emitted.
void Tnewservfrm::runImport(bool copy) {
    if (!import_) return;
    readFields();
    // A failed or cancelled import may stop with part of the other server
    // loaded (its boot file, its name, its zone): the server that was active
    // before comes back whole, and the trees are drawn from it again.
    const vardolin::TdnsmainFields savedMain = ws_.main;
    const vardolin::TmaindataFields savedData = ws_.maindata;
    const vardolin::TcreateprimaryFields savedZone = ws_.createprimary;
    const std::string savedCwd = ws_.cwd;
    // The handler works directly on ws_ and wiz_. Its result decides about the workspace only:
    // wiz_ is not restored, so the page afterwards shows what the import left in the fields.
    if (!import_(ws_, wiz_, copy)) {
        // Compared before the copies go back, since afterwards the two sides would be equal. It
        // decides about the redraw alone: an import cancelled at its first question, with these
        // six values unchanged, causes no notifications, while the state is restored either way.
        const bool touched = ws_.maindata.tobeloaded != savedData.tobeloaded ||
                             ws_.maindata.tobelname != savedData.tobelname ||
                             ws_.main.primlines != savedMain.primlines || ws_.main.seclines != savedMain.seclines ||
                             ws_.main.servercomboboxText != savedMain.servercomboboxText ||
                             ws_.createprimary.dnsname != savedZone.dnsname;
        ws_.main = savedMain;
        ws_.maindata = savedData;
        ws_.createprimary = savedZone;
        ws_.cwd = savedCwd;
        if (touched) {
            // Sent after the restore, so that listeners which read the workspace find the earlier
            // server there again.
            auto& notes = ws_.notifications<ServerNotifications>();
            notes.primaryZonesChanged.notify();
            notes.secondaryZonesChanged.notify();
        }
    }
    // Emitted after success and failure alike, and before after(), so importEnded() reaches its
    // listeners ahead of a possible left().
    emit importEnded();
    after();
}

void Tnewservfrm::ctlimportClick() { runImport(false); }
void Tnewservfrm::copyimportClick() { runImport(true); }

// Reached from the close box, and from Escape because reject() calls close(). The edits are not
// read, so text typed since the last button is dropped and showState puts back what wiz_ holds.
// The check on wiz_.visible keeps left() from being emitted for a wizard that the logic has
// already ended.
void Tnewservfrm::closeEvent(QCloseEvent* e) {
    if (wiz_.visible) {
        vardolin::FormClose(ws_, wiz_);
        showState();
        emit left();
    }
    // QDialog's own closeEvent is not called on purpose: it would call reject(), which here leads
    // straight back to close().
    e->accept();
}

}  // namespace vardolin::ui
