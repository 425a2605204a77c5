/*
 * Walks the user through five pages of fields for a new primary zone and hands each step to the
 * logic. The edits are only a view: their text is kept in wiz_, which also says which page to show
 * and whether the wizard stays open. showWizard starts a run; from then on a page button calls
 * readFields, the logic function of the same name and after(), which redraws or hides the window.
 * Cancel and the first page's Back skip the reading. Tables of field pointers tie the numbered
 * edits to wiz_ in both directions.
 */
#include "zones/ui/wizprimzone.h"

#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/ui/qtprompter.h"
#include "zones/ui/newprimfile.h"

namespace vardolin::ui {

namespace {

constexpr int kTextWidth = 470;  // the explanatory texts wrap at this width

constexpr const char* kZoneInformationText =
    "The Start of Authority is where you specify how the server will interact with secondary servers.  In "
    "addition, the Time to Live field is where you specify how long other servers should be allowed to cache "
    "information.";
constexpr const char* kHostAddressesText =
    "These fields are for name to address mapping.  Enter any name associated with this domain, and next to it "
    "enter the IP address. For example, you may add 'WWW' and the address of your web server.";
constexpr const char* kNameServersText =
    "List the full names of all of the name servers that are associated with this domain.";
constexpr const char* kAliasesText =
    "Enter Aliases (Canonical names) in the left hand fields, and the names they are aliased to in the right hand "
    "fields.  For example, 'WWW' and 'FTP' may point to the same machine/ip#";
constexpr const char* kMailServersText =
    "Enter the full name of any mail servers that accept mail for this domain.  Mail priority will be determined "
    "by the order you enter them in.  The priority can be changed later.";

constexpr const char* kAliasHint = "Enter an Alias name such as WWW or FTP";
constexpr const char* kActualHint =
    "Enter the actual name that the alias points to.  The name you enter here muct have an Address Record.";

// The logic spells these fields as words, so the object names cannot be built from a number as
// name1 to name5 are. Entry k belongs to the same row as kHostIps[k].
constexpr const char* kIpNames[] = {"ipone", "iptwo", "ipthree", "ipfour", "ipfive"};

QPushButton* makeButton(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Keeps a focused Back or Cancel from taking Enter as an auto-default button; the default is
    // moved by hand as pages change.
    b->setAutoDefault(false);
    b->setMinimumWidth(85);
    return b;
}

QLineEdit* makeEdit(const QString& name, const QString& hint, int width, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMinimumWidth(width);
    if (!hint.isEmpty()) {
        e->setToolTip(hint);
        e->setStatusTip(hint);
    }
    return e;
}

QLabel* columnHeading(const char* text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// The button row at the foot of a page, to the right.
void addButtonRow(QVBoxLayout* page, std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    // The stretch before the buttons pushes them right; the one in the page below takes the spare
    // height, so the row sits at the foot even on a page with few fields.
    row->addStretch(1);
    for (QPushButton* b : buttons) row->addWidget(b);
    page->addSpacing(10);
    page->addStretch(1);
    page->addLayout(row);
}

// The help topic of each page, in page order; F1 on a field opens its page's.
constexpr int kPageHelpTopic[] = {1080, 1081, 1082, 1083, 1084};

// The fields of the logic's wizard, in the order of the window's edits.
using Field = std::string TprimarywizFields::*;
// Entry k goes with the edit at index k, and paired tables share k: k = 2 joins name3 with ipthree
// and alias3 with actual3. A slip in the order would not show in the window, since reading and
// showing use the same table, but the logic would get the values under the wrong fields.
constexpr Field kHostNames[] = {&vardolin::TprimarywizFields::name1, &vardolin::TprimarywizFields::name2,
                                &vardolin::TprimarywizFields::name3, &vardolin::TprimarywizFields::name4,
                                &vardolin::TprimarywizFields::name5};
constexpr Field kHostIps[] = {&vardolin::TprimarywizFields::ipone, &vardolin::TprimarywizFields::iptwo,
                              &vardolin::TprimarywizFields::ipthree, &vardolin::TprimarywizFields::ipfour,
                              &vardolin::TprimarywizFields::ipfive};
constexpr Field kNameServers[] = {&vardolin::TprimarywizFields::nameserver1, &vardolin::TprimarywizFields::nameserver2,
                                  &vardolin::TprimarywizFields::nameserver3, &vardolin::TprimarywizFields::nameserver4,
                                  &vardolin::TprimarywizFields::nameserver5};
constexpr Field kAliasNames[] = {&vardolin::TprimarywizFields::alias1, &vardolin::TprimarywizFields::alias2,
                                 &vardolin::TprimarywizFields::alias3, &vardolin::TprimarywizFields::alias4,
                                 &vardolin::TprimarywizFields::alias5};
constexpr Field kAliasTargets[] = {&vardolin::TprimarywizFields::actual1, &vardolin::TprimarywizFields::actual2,
                                   &vardolin::TprimarywizFields::actual3, &vardolin::TprimarywizFields::actual4,
                                   &vardolin::TprimarywizFields::actual5};
constexpr Field kMailServers[] = {&vardolin::TprimarywizFields::mailserver1, &vardolin::TprimarywizFields::mailserver2,
                                  &vardolin::TprimarywizFields::mailserver3, &vardolin::TprimarywizFields::mailserver4,
                                  &vardolin::TprimarywizFields::mailserver5};

}  // namespace

// Builds the five pages once; later runs only refill them. The page blocks must stay in the
// numeric order of WizPage, because makePage appends to Notebook1 and showState uses
// int(wiz_.page) as the notebook index.
Tprimarywiz::Tprimarywiz(Workspace& ws, vardolin::TprimarywizFields& wiz, Tcreatenewprim& create, QWidget* mainWindow)
    // Modal to the main window, which takes no input while the wizard is
    // shown; above it, though not above every window, so that the questions
    // and the host picker of the checks come out on top of it.
    : QDialog(mainWindow, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowCloseButtonHint),
      ws_(ws),
      wiz_(wiz),
      create_(create) {
    setObjectName("primarywiz");
    setWindowTitle(qs(vardolin::kPrimaryWizardCaption));
    setWindowModality(Qt::WindowModal);

    // Made before the pages, as makePage uses it both as their parent and as the place they are
    // added to.
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName("Notebook1");

    // Page "Zone Information".
    {
        QWidget* page = makePage(WizPage::ZoneInformation, kZoneInformationText);
        auto* grid = new QGridLayout;
        serial = makeEdit("serial",
                          "The serial number must be incremented each time you make a change so that secondary "
                          "servers know of the update.",
                          160, page);
        refresh = makeEdit("refresh", "Refresh tells the secondary how often to update it's files.", 160, page);
        retry = makeEdit("retry", "How often secondary should try to connect to primary if refresh fails.", 160, page);
        expire = makeEdit("expire",
                          "If secondary cannot connect to primary for 'expire' seconds, secondary expires its data.",
                          160, page);
        minimum = makeEdit("minimum",
                           "The amount of time that other servers should be allowed to cache data for "
                           "this domain.",
                           160, page);
        const std::pair<const char*, QLineEdit*> rows[] = {{"Serial Number", serial},
                                                           {"Refresh every", refresh},
                                                           {"Retry every", retry},
                                                           {"Expire after", expire},
                                                           {"Time To Live", minimum}};
        int r = 0;
        for (const auto& [caption, edit] : rows) {
            auto* label = new QLabel(caption, page);
            label->setBuddy(edit);
            grid->addWidget(label, r, 0);
            grid->addWidget(edit, r, 1);
            // The serial number is a plain count and the other four are times, hence the unit.
            if (edit != serial) grid->addWidget(new QLabel("seconds", page), r, 2);
            ++r;
        }
        grid->setColumnStretch(3, 1);
        // makePage gives the page a QVBoxLayout, so the cast holds; it must change if makePage
        // ever uses another layout.
        auto* v = static_cast<QVBoxLayout*>(page->layout());
        v->addLayout(grid);
        BitBtn1 = makeButton("BitBtn1", "Cancel", page);
        BitBtn11 = makeButton("BitBtn11", "Back", page);
        BitBtn10 = makeButton("BitBtn10", "Next", page);
        BitBtn10->setDefault(true);
        addButtonRow(v, {BitBtn1, BitBtn11, BitBtn10});
    }

    // Page "Host Addresses".
    {
        QWidget* page = makePage(WizPage::HostAddresses, kHostAddressesText);
        auto* grid = new QGridLayout;
        grid->addWidget(columnHeading("Names", page), 0, 0);
        grid->addWidget(columnHeading("Corresponding IP#", page), 0, 1);
        for (int k = 0; k < 5; ++k) {
            names[size_t(k)] = makeEdit(QString("name%1").arg(k + 1), {}, 260, page);
            ips[size_t(k)] = makeEdit(kIpNames[k], {}, 150, page);
            // Row 0 holds the headings, so pair k lands in row k + 1: k = 0 puts name1 and ipone
            // in row 1.
            grid->addWidget(names[size_t(k)], k + 1, 0);
            grid->addWidget(ips[size_t(k)], k + 1, 1);
        }
        auto* v = static_cast<QVBoxLayout*>(page->layout());
        v->addLayout(grid);
        BitBtn2 = makeButton("BitBtn2", "Back", page);
        BitBtn5 = makeButton("BitBtn5", "Next", page);
        BitBtn5->setDefault(true);
        addButtonRow(v, {BitBtn2, BitBtn5});
    }

    // Page "Name Servers".
    {
        QWidget* page = makePage(WizPage::NameServers, kNameServersText);
        auto* grid = new QGridLayout;
        for (int k = 0; k < 5; ++k) {
            const char* hint = k == 0   ? "Enter the primary name server's address"
                               : k == 1 ? "Enter the address of a secondary Name Server"
                                        : "Enter the address of an additional Name server if it exists.";
            nameservers[size_t(k)] = makeEdit(QString("nameserver%1").arg(k + 1), hint, 320, page);
            auto* label = new QLabel(QString("Name Server %1").arg(k + 1), page);
            label->setBuddy(nameservers[size_t(k)]);
            grid->addWidget(label, k, 0);
            grid->addWidget(nameservers[size_t(k)], k, 1);
        }
        auto* v = static_cast<QVBoxLayout*>(page->layout());
        v->addLayout(grid);
        BitBtn4 = makeButton("BitBtn4", "Back", page);
        BitBtn3 = makeButton("BitBtn3", "Next", page);
        BitBtn3->setDefault(true);
        addButtonRow(v, {BitBtn4, BitBtn3});
    }

    // Page "Aliases".
    {
        QWidget* page = makePage(WizPage::Aliases, kAliasesText);
        auto* grid = new QGridLayout;
        grid->addWidget(columnHeading("Alias Names", page), 0, 0);
        grid->addWidget(columnHeading("Names to point to", page), 0, 1);
        for (int k = 0; k < 5; ++k) {
            aliases[size_t(k)] = makeEdit(QString("alias%1").arg(k + 1), kAliasHint, 205, page);
            actuals[size_t(k)] = makeEdit(QString("actual%1").arg(k + 1), kActualHint, 205, page);
            grid->addWidget(aliases[size_t(k)], k + 1, 0);
            grid->addWidget(actuals[size_t(k)], k + 1, 1);
        }
        auto* v = static_cast<QVBoxLayout*>(page->layout());
        v->addLayout(grid);
        BitBtn6 = makeButton("BitBtn6", "Back", page);
        BitBtn7 = makeButton("BitBtn7", "Next", page);
        BitBtn7->setDefault(true);
        addButtonRow(v, {BitBtn6, BitBtn7});
    }

    // Page "Mail Servers".
    {
        QWidget* page = makePage(WizPage::MailServers, kMailServersText);
        auto* grid = new QGridLayout;
        for (int k = 0; k < 5; ++k) {
            const char* hint = k == 0 ? "Enter the name of the Mail Server with the highest Priority"
                                      : "Enter an additional mail Server if one exists";
            mailservers[size_t(k)] = makeEdit(QString("mailserver%1").arg(k + 1), hint, 320, page);
            auto* label = new QLabel(QString("Mail Server %1").arg(k + 1), page);
            label->setBuddy(mailservers[size_t(k)]);
            grid->addWidget(label, k, 0);
            grid->addWidget(mailservers[size_t(k)], k, 1);
        }
        auto* v = static_cast<QVBoxLayout*>(page->layout());
        v->addLayout(grid);
        BitBtn8 = makeButton("BitBtn8", "Back", page);
        BitBtn9 = makeButton("BitBtn9", "Finish", page);
        BitBtn9->setDefault(true);
        addButtonRow(v, {BitBtn8, BitBtn9});
    }

    auto* layout = new QVBoxLayout(this);
    // The stacked widget asks for room for its largest page, so the fixed size stays the same from
    // page to page.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(Notebook1);
    // Enter presses the shown page's forward button (a dialog has one
    // default button, and a hidden one takes no Enter).
    connect(Notebook1, &QStackedWidget::currentChanged, this, [this](int index) {
        // Listed in notebook order, not by button number: index 2 makes BitBtn3 the default and
        // clears the other four.
        QPushButton* forward[] = {BitBtn10, BitBtn5, BitBtn3, BitBtn7, BitBtn9};
        for (int k = 0; k < 5; ++k) forward[k]->setDefault(k == index);
    });

    // The button numbers do not follow the pages. From the first page to the last, the forward
    // buttons are BitBtn10, 5, 3, 7 and 9 and the back buttons BitBtn11, 2, 4, 6 and 8; BitBtn1
    // cancels.
    connect(BitBtn10, &QPushButton::clicked, this, &Tprimarywiz::BitBtn10Click);
    connect(BitBtn5, &QPushButton::clicked, this, &Tprimarywiz::BitBtn5Click);
    connect(BitBtn3, &QPushButton::clicked, this, &Tprimarywiz::BitBtn3Click);
    connect(BitBtn7, &QPushButton::clicked, this, &Tprimarywiz::BitBtn7Click);
    connect(BitBtn9, &QPushButton::clicked, this, &Tprimarywiz::BitBtn9Click);
    connect(BitBtn2, &QPushButton::clicked, this, &Tprimarywiz::BitBtn2Click);
    connect(BitBtn4, &QPushButton::clicked, this, &Tprimarywiz::BitBtn4Click);
    connect(BitBtn6, &QPushButton::clicked, this, &Tprimarywiz::BitBtn6Click);
    connect(BitBtn8, &QPushButton::clicked, this, &Tprimarywiz::BitBtn8Click);
    connect(BitBtn1, &QPushButton::clicked, this, &Tprimarywiz::BitBtn1Click);
    connect(BitBtn11, &QPushButton::clicked, this, &Tprimarywiz::BitBtn11Click);
}

// Makes the part the pages have in common, a heading and a wrapped note, and returns the page so
// that the caller can add its fields and buttons below. The page is also registered under its
// WizPage number in pages and headings.
QWidget* Tprimarywiz::makePage(WizPage which, const char* text) {
    auto* page = new QWidget(Notebook1);
    page->setObjectName(qs(PageName(which)));
    auto* v = new QVBoxLayout(page);

    auto* heading = new QLabel(qs(PageHeading(which)), page);
    heading->setObjectName("heading");
    QFont f = heading->font();
    f.setBold(true);
    // Scaled from the label's own font, so a 10 point font gives a 14 point heading.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    heading->setFont(f);
    v->addWidget(heading);

    auto* note = new QLabel(text, page);
    note->setWordWrap(true);
    // A wrapped label's height depends on its width; fixing the width gives the layout a definite
    // height to plan with.
    note->setFixedWidth(kTextWidth);
    v->addWidget(note);
    v->addSpacing(8);

    const auto i = size_t(which);
    // The number indexes the topic table and both arrays below, so a new WizPage value needs room
    // in each of them.
    setHelpTopic(page, kPageHelpTopic[i]);
    pages[i] = page;
    headings[i] = heading;
    Notebook1->addWidget(page);
    return page;
}

// Copies the edits of all five pages, not just the shown one, so the logic gets a full set at each
// step. Text goes over as typed, with no check or trimming here.
void Tprimarywiz::readFields() {
    wiz_.serial = ss(serial->text());
    wiz_.refresh = ss(refresh->text());
    wiz_.retry = ss(retry->text());
    wiz_.expire = ss(expire->text());
    wiz_.minimum = ss(minimum->text());
    for (size_t k = 0; k < 5; ++k) {
        wiz_.*kHostNames[k] = ss(names[k]->text());
        wiz_.*kHostIps[k] = ss(ips[k]->text());
        wiz_.*kNameServers[k] = ss(nameservers[k]->text());
        wiz_.*kAliasNames[k] = ss(aliases[k]->text());
        wiz_.*kAliasTargets[k] = ss(actuals[k]->text());
        wiz_.*kMailServers[k] = ss(mailservers[k]->text());
    }
}

void Tprimarywiz::showState() {
    auto put = [](QLineEdit* e, const std::string& text) {
        const QString q = qs(text);
        // setText moves the cursor to the end and drops the undo history, so an edit that already
        // has the right text is left alone.
        if (e->text() != q) e->setText(q);
    };
    put(serial, wiz_.serial);
    put(refresh, wiz_.refresh);
    put(retry, wiz_.retry);
    put(expire, wiz_.expire);
    put(minimum, wiz_.minimum);
    for (size_t k = 0; k < 5; ++k) {
        put(names[k], wiz_.*kHostNames[k]);
        put(ips[k], wiz_.*kHostIps[k]);
        put(nameservers[k], wiz_.*kNameServers[k]);
        put(aliases[k], wiz_.*kAliasNames[k]);
        put(actuals[k], wiz_.*kAliasTargets[k]);
        put(mailservers[k], wiz_.*kMailServers[k]);
    }
    // The page value serves as notebook index and as index into first, so it must lie between 0
    // and 4.
    const int index = int(wiz_.page);
    // A step that leaves the page as it was moves no focus, so the input stays where it is.
    if (Notebook1->currentIndex() != index) {
        Notebook1->setCurrentIndex(index);
        // The first field of the page shown takes the input.
        QLineEdit* first[] = {serial, names[0], nameservers[0], aliases[0], mailservers[0]};
        if (isVisible()) first[index]->setFocus();
    }
}

void Tprimarywiz::showWizard(const std::string& zone) {
    // Set before FormShow so that the logic finds the zone in place when the run starts.
    wiz_.name = zone;
    vardolin::FormShow(ws_, wiz_);
    Notebook1->setCurrentIndex(-1);  // so that showState focuses the first page's field
    showState();
    // Shown only after the fields are filled, so that no values of an earlier run appear, and
    // focused last.
    showInFront(this);
    serial->setFocus();
}

// Common end of the button handlers, with wiz_.visible as the logic's answer. If it is still set,
// the window is redrawn, on another page or on the same one if the logic did not move on. If it is
// cleared, the window hides and left goes out before the new-zone dialog can come back, so
// directly connected listeners run first.
void Tprimarywiz::after() {
    if (wiz_.visible) {
        showState();
        return;
    }
    showState();  // the logic cleared the fields
    hide();
    emit left();
    // "Back" on the first page asks for the new-zone dialog again.
    if (create_.state().visible) create_.showState();
}

// Pattern of the page buttons: store the edits, let the logic decide, show its answer. Reading
// must come first, because showState in after() would otherwise overwrite what was just typed with
// the older values. The logic function is named with its namespace, as the plain name would find
// this member.
void Tprimarywiz::BitBtn10Click() {
    readFields();
    vardolin::BitBtn10Click(ws_, wiz_);
    after();
}

void Tprimarywiz::BitBtn5Click() {
    readFields();
    vardolin::BitBtn5Click(ws_, wiz_);
    after();
}

void Tprimarywiz::BitBtn3Click() {
    readFields();
    vardolin::BitBtn3Click(ws_, wiz_);
    after();
}

void Tprimarywiz::BitBtn7Click() {
    readFields();
    vardolin::BitBtn7Click(ws_, wiz_);
    after();
}

void Tprimarywiz::BitBtn9Click() {
    readFields();
    vardolin::BitBtn9Click(ws_, wiz_);
    after();
}

// Going back reads the edits too, so text typed on the page being left is stored in wiz_ before
// the page changes.
void Tprimarywiz::BitBtn2Click() {
    readFields();
    vardolin::BitBtn2Click(ws_, wiz_);
    after();
}

void Tprimarywiz::BitBtn4Click() {
    readFields();
    vardolin::BitBtn4Click(ws_, wiz_);
    after();
}

void Tprimarywiz::BitBtn6Click() {
    readFields();
    vardolin::BitBtn6Click(ws_, wiz_);
    after();
}

void Tprimarywiz::BitBtn8Click() {
    readFields();
    vardolin::BitBtn8Click(ws_, wiz_);
    after();
}

// Cancel takes nothing from the edits; the logic works on what the last reading button stored in
// wiz_.
void Tprimarywiz::BitBtn1Click() {
    vardolin::BitBtn1Click(ws_, wiz_);
    after();
}

void Tprimarywiz::BitBtn11Click() {
    // The logic also gets the new-zone dialog's state: if visible is set there once the wizard is
    // left, after() brings that dialog back.
    vardolin::BitBtn11Click(ws_, wiz_, create_.state());
    after();
}

// Asks the logic only while the wizard still counts as open. With visible already cleared there is
// no run to end, so the event is just accepted and left is not sent a second time.
void Tprimarywiz::closeEvent(QCloseEvent* e) {
    if (wiz_.visible) {
        vardolin::FormClose(ws_, wiz_);
        if (wiz_.visible) {  // the logic keeps it open
            e->ignore();
            return;
        }
        // As in after(), the edits are brought in line with wiz_ before left is emitted; the
        // new-zone dialog is not reopened on this path.
        showState();
        emit left();
    }
    e->accept();  // the window hides; QDialog's own handling would reject() again
}

}  // namespace vardolin::ui
