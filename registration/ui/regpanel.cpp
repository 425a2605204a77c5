/*
 * Builds the three registration tabs and keeps their widgets in step with forms_, the one copy of
 * the data. What the user types goes straight into the bound field; buttons and scheme or name
 * changes call the form functions and then refresh, which writes the form state back into the
 * widgets. During refresh syncing_ is set, so signals caused by the program do not count as input.
 * The bindings hold raw pointers into forms_, so its fields must stay at the same address while
 * the panel lives.
 */
#include "registration/ui/regpanel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/settings.h"
#include "core/ui/longwork.h"
#include "platform/paths.h"
#include "registration/records.h"
#include "registration/submit.h"
#include "registration/templates.h"
#include "registration/ui/regprinter.h"

namespace vardolin::regui {

namespace {

// The length is passed along, so the view need not end in a zero byte. Text is UTF-8 in the forms
// and UTF-16 in the widgets; fromQ is the way back.
QString toQ(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }
std::string fromQ(const QString& s) { return s.toStdString(); }

// A memo's lines joined by CR LF, and back.
std::string memoText(const QPlainTextEdit* m) {
    // toPlainText separates lines by '\n' alone, while the form keeps CR LF: "a\nb" on screen is
    // stored as "a\r\nb".
    std::string out;
    for (char c : fromQ(m->toPlainText())) {
        if (c == '\n') out += "\r\n";
        else out += c;
    }
    return out;
}

// Turns stored text into the form toPlainText returns: a CR before LF is dropped and a lone CR
// becomes a line break, so "a\r\nb\rc" shows as three lines. refresh compares the two, and a
// leftover CR would make it reset the memo each time.
QString memoShown(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out += text[i] == '\r' ? '\n' : text[i];
    }
    return toQ(out);
}

// A page that scrolls when the window is smaller than the page.
QWidget* scrolled(QWidget* content) {
    // The scroll area takes ownership of the content. Without the resizable setting the page would
    // keep its own size instead of filling a larger tab.
    auto* area = new QScrollArea;
    area->setWidget(content);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    return area;
}

// Most callers give no parent; the layout that receives the label sets one later.
QLabel* caption(const char* text, QWidget* parent = nullptr) { return new QLabel(QString::fromUtf8(text), parent); }

// Matched by index with DomainContactFields, with the name suffixes in contactPage and with the
// host contact names, so a change of order has to be made in all of them.
constexpr const char* kPartyFields[12] = {"Nic Handle",
                                          "(I)ndividual or (R)ole",
                                          "Name",
                                          "Organization Name",
                                          "Street Address",
                                          "City",
                                          "State / Province",
                                          "Postal Code",
                                          "Country",
                                          "Phone",
                                          "Fax",
                                          "E-Mail"};

const char* const kKeepPasswordCaption = "Keep the password with the defaults";

// Used for the copy buttons' captions. 'B' has no case of its own and is served by the default.
const char* pageShortName(char p) {
    switch (p) {
        case 'O': return "Org";
        case 'A': return "Admin";
        case 'T': return "Tech";
        default: return "Billing";
    }
}

}  // namespace

// The three tabs must exist before the first refresh, which reaches into widgets of each of them
// without testing for null.
RegistrationPanel::RegistrationPanel(Workspace& ws, QWidget* parent)
    : QWidget(parent), ws_(ws), printer_(std::make_unique<QtTextPrinter>(this)) {
    setObjectName("RegistrationPanel");
    registrationTabs = new QTabWidget(this);
    registrationTabs->setObjectName("RegistrationTabs");
    registrationTabs->addTab(buildDomain(), "Domain Reg");
    registrationTabs->addTab(buildHost(), "Host Reg");
    registrationTabs->addTab(buildContact(), "Contact Reg");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(registrationTabs);
    // The handler changes widgets, which Qt allows only on the GUI thread, hence the dispatcher
    // passed along with it.
    settingsLoaded_ = ws_.notifications<SettingsNotifications>().registrationLoaded.subscribe(
        [this] { settingsLoaded(); }, ui::runOnWindowThread);
    // The first fill does not wait for a notification: it applies the settings the workspace holds
    // now and gives the new widgets their contents.
    settingsLoaded();
}

// Defaulted here, where the printer's header is included, so that the unique_ptr can delete a
// complete type.
RegistrationPanel::~RegistrationPanel() = default;

// Searches the whole widget tree by object name and gives null when nothing matches. The names set
// while building are therefore lookup keys as well.
QWidget* RegistrationPanel::control(const QString& name) const { return findChild<QWidget*>(name); }

// ---------------------------------------------------------------------------
// Building

QLineEdit* RegistrationPanel::edit(const char* name, std::string* field) {
    // Ties a new line edit to a form field in both directions: the handler stores what is typed,
    // and the entry in edits_ lets refresh show the field. textEdited is not emitted by setText,
    // so only the user's typing gets here.
    auto* e = new QLineEdit;
    e->setObjectName(name);
    edits_.push_back({e, field});
    connect(e, &QLineEdit::textEdited, this, [this, field](const QString& t) {
        if (!syncing_) *field = fromQ(t);
    });
    return e;
}

// Changes the echo alone; the bound field still receives the characters as typed.
QLineEdit* RegistrationPanel::secretEdit(const char* name, std::string* field) {
    QLineEdit* e = edit(name, field);
    // A password shows as dots and is neither copied out nor dragged away.
    e->setEchoMode(QLineEdit::Password);
    return e;
}

// Makes an editable combo box bound to a field. Unlike a line edit's textEdited, editTextChanged
// is also emitted when the program sets the text, so fieldChanged depends on its syncing_ test.
QComboBox* RegistrationPanel::combo(const char* name, std::string* field, const std::vector<std::string>& items) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->setEditable(true);
    // Without this, pressing Enter would add the typed text to the list, which would then differ
    // from the list it was filled from.
    c->setInsertPolicy(QComboBox::NoInsert);
    // What is typed stays as typed: no completion to an entry of the list
    // (a record loads only when the name typed equals it).
    c->setCompleter(nullptr);
    for (const auto& i : items) c->addItem(toQ(i));
    // Adding the first item to an empty combo box selects it. Resetting the index leaves the box
    // blank, as no value has been chosen yet.
    c->setCurrentIndex(-1);
    // fieldChanged finds the field of a combo box through this entry, and refresh uses it to put
    // the field's text back.
    combos_.push_back({c, field});
    connect(c, &QComboBox::editTextChanged, this, [this, c] { fieldChanged(c); });
    return c;
}

// The list starts empty and is filled by showNameList from the workspace. Besides the text, the
// form keeps which entry was chosen, with -1 for a typed name; the upkeep after showing or mailing
// a deletion needs the entry.
QComboBox* RegistrationPanel::nameCombo(const char* name, std::string* field, RegKind kind) {
    QComboBox* c = combo(name, field, {});
    c->setMinimumContentsLength(24);
    // Typing makes the name a typed one; choosing an entry remembers which.
    connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, kind] {
        if (syncing_) return;
        switch (kind) {
            case RegKind::Domain: forms_.domain.nameIndex = -1; break;
            case RegKind::Host: forms_.host.nameIndex = -1; break;
            case RegKind::Contact: forms_.contact.nameIndex = -1; break;
        }
    });
    // activated is emitted for a choice by the user, even when the same entry is picked again, and
    // not when the program changes the index.
    connect(c, &QComboBox::activated, this, [this, kind, c](int index) { nameChosen(kind, c, index); });
    return c;
}

// Leaves the button without a group; each caller has to add one, because checkOperation and
// checkPair release the group to clear a button.
QRadioButton* RegistrationPanel::radio(const char* name, const char* text) {
    auto* r = new QRadioButton(QString::fromUtf8(text));
    r->setObjectName(name);
    return r;
}

QPushButton* RegistrationPanel::button(const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text));
    b->setObjectName(name);
    return b;
}

// Builds the domain pages in tab order, binding each control to the address of its field in
// forms_.domain.reg. The group for the operation buttons is made at the end.
QWidget* RegistrationPanel::buildDomain() {
    DomainReg& r = forms_.domain.reg;
    DomainPages = new QTabWidget;
    DomainPages->setObjectName("DomainPages");

    // "Type".
    {
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        DomainNameEdit = nameCombo("DomainNameEdit", &r.DomainNameEdit, RegKind::Domain);
        form->addRow(caption("Domain Name"), DomainNameEdit);
        auto* ops = new QGroupBox;
        ops->setObjectName("DomainOperation");
        auto* ol = new QHBoxLayout(ops);
        NewDomainRadio = radio("NewDomainRadio", "New Domain");
        ModifyDomainRadio = radio("ModifyDomainRadio", "Modify Domain");
        DeleteDomainRadio = radio("DeleteDomainRadio", "Delete Domain");
        for (QRadioButton* b : {NewDomainRadio, ModifyDomainRadio, DeleteDomainRadio}) {
            ol->addWidget(b);
            // clicked comes from the user, whereas toggled would also fire when checkOperation
            // sets a button during refresh and would run the operation's handler again.
            connect(b, &QRadioButton::clicked, this, [this, b] { operationClicked(b); });
        }
        ol->addStretch(1);
        form->addRow(ops);
        AuthScheme = combo("AuthScheme", &r.AuthScheme, AuthSchemeItems());
        form->addRow(caption("Authorization Scheme"), AuthScheme);
        AuthInfoLabel = caption("Authorization Info");
        AuthInfoLabel->setObjectName("AuthInfoLabel");
        AuthInfoEdit = secretEdit("AuthInfoEdit", &r.AuthInfoEdit);
        form->addRow(AuthInfoLabel, AuthInfoEdit);
        PurposeEdit = new QPlainTextEdit;
        PurposeEdit->setObjectName("PurposeEdit");
        PurposeEdit->setMinimumHeight(110);
        // textChanged is also emitted by setPlainText, so the guard keeps refresh from writing the
        // field. The memo is in neither binding list because its line ends need converting;
        // refresh treats it separately.
        connect(PurposeEdit, &QPlainTextEdit::textChanged, this, [this] {
            if (!syncing_) forms_.domain.reg.PurposeEdit = memoText(PurposeEdit);
        });
        form->addRow(caption("Purpose of Domain"), PurposeEdit);
        DomainPages->addTab(scrolled(page), "Type");
    }

    DomainPages->addTab(contactPage('O'), "Org");
    DomainPages->addTab(contactPage('A'), "Admin");
    DomainPages->addTab(contactPage('T'), "Technical");
    DomainPages->addTab(contactPage('B'), "Billing");

    // "Servers && Invoice".
    {
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        // names below is matched with these rows by index. The captions of the two additional
        // servers repeat, so the object name is what tells those controls apart.
        const std::pair<const char*, std::string DomainReg::*> rows[] = {
            {"Primary Nameserver:", &DomainReg::PriNSEdit},
            {"PrimaryIP Address:", &DomainReg::PriNSIPEdit},
            {"Secondary Nameserver:", &DomainReg::SecNSEdit},
            {"Secondary IP Address:", &DomainReg::SecNSIPEdit},
            {"Additional Nameserver:", &DomainReg::ThirdNSEdit},
            {"Additional IP Address:", &DomainReg::ThirdNSIPEdit},
            {"Additional Nameserver:", &DomainReg::fourthnsedit},
            {"Additional IP Address:", &DomainReg::fourthnsipedit},
        };
        const char* names[] = {"PriNSEdit",   "PriNSIPEdit",   "SecNSEdit",    "SecNSIPEdit",
                               "ThirdNSEdit", "ThirdNSIPEdit", "fourthnsedit", "fourthnsipedit"};
        for (size_t i = 0; i < std::size(rows); ++i)
            form->addRow(caption(rows[i].first), edit(names[i], &(r.*rows[i].second)));
        auto* invoice = new QWidget;
        invoice->setObjectName("InvoiceDelivery");
        auto* il = new QHBoxLayout(invoice);
        il->setContentsMargins(0, 0, 0, 0);
        InvEMailRadio = radio("InvEMailRadio", "Via E-Mail");
        InvPostalRadio = radio("InvPostalRadio", "Via Postal Mail");
        // Makes the two delivery buttons exclusive between themselves, apart from the operation
        // buttons.
        auto* group = new QButtonGroup(invoice);
        group->addButton(InvEMailRadio);
        group->addButton(InvPostalRadio);
        il->addWidget(InvEMailRadio);
        il->addWidget(InvPostalRadio);
        il->addStretch(1);
        // "E" and "P" are the values refresh passes to checkPair; a different letter here would
        // leave both buttons cleared after the next refresh.
        connect(InvEMailRadio, &QRadioButton::clicked, this, [this] { forms_.domain.reg.invoice = "E"; });
        connect(InvPostalRadio, &QRadioButton::clicked, this, [this] { forms_.domain.reg.invoice = "P"; });
        form->addRow(caption("Invoice Delivery:"), invoice);
        QPushButton* clear = button("BitBtn3", "Clear");
        // DomainClearClick chooses what to clear from the button name it is given: "BitBtn3"
        // stands for this page's button, "BitBtn4" for "Clear All" on the review page.
        connect(clear, &QPushButton::clicked, this, [this] {
            DomainClearClick(forms_.domain.reg, "BitBtn3");
            refresh();
        });
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(clear);
        form->addRow(row);
        DomainPages->addTab(scrolled(page), "Servers && Invoice");
    }

    // The index of the new tab is kept because the tool tip belongs to the tab, not to the page in
    // it.
    const int review = DomainPages->addTab(reviewPage(RegKind::Domain), "Review && Submit");
    DomainPages->setTabToolTip(review,
                               "Be sure all information is accurate and you have configured your DNS servers "
                               "BEFORE mailing to the Internic.");

    // An explicit group is needed although sibling radio buttons exclude each other anyway:
    // without one, group() is null, and checkOperation could not release the buttons to show that
    // no operation is chosen.
    auto* exclusive = new QButtonGroup(this);
    for (QRadioButton* b : {NewDomainRadio, ModifyDomainRadio, DeleteDomainRadio}) exclusive->addButton(b);
    return DomainPages;
}

// The "Org" page ('O') or one of the domain's contact pages ('A', 'T', 'B'):
// the fields on the left, the copy buttons and "Clear" on the right.
QWidget* RegistrationPanel::contactPage(char party) {
    // Object names are the party letter and a suffix, so 'A' with "HandleEdit" gives
    // "AHandleEdit". The copy and clear buttons follow the same pattern, apart from two names on
    // the billing page.
    DomainReg& r = forms_.domain.reg;
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* form = new QFormLayout;
    layout->addLayout(form, 1);
    if (party == 'O') {
        // Both arrays are matched by index with DomainOrgFields(), which has to keep this order.
        const char* labels[6] = {"Organization Name", "Street Address", "City",
                                 "State / Province",  "Postal Code",    "Country"};
        const char* names[6] = {"OOrgNameEdit", "OAddrEdit", "OCityEdit", "OStateEdit", "OZipEdit", "OCountryEdit"};
        for (int i = 0; i < 6; ++i)
            form->addRow(caption(labels[i]), edit(names[i], &(r.*DomainOrgFields()[size_t(i)])));
    } else {
        const char* suffixes[12] = {"HandleEdit", "RoleEdit", "NameEdit",    "OrgEdit",   "AddrEdit", "CityEdit",
                                    "StateEdit",  "ZipEdit",  "CountryEdit", "PhoneEdit", "FaxEdit",  "MailEdit"};
        for (int i = 0; i < 12; ++i) {
            // The name is a temporary string per row; setObjectName makes its own copy, so passing
            // c_str() is enough.
            const std::string name = std::string(1, party) + suffixes[i];
            form->addRow(caption(kPartyFields[i]), edit(name.c_str(), &(r.*DomainContactFields(party)[size_t(i)])));
        }
    }

    auto* buttons = new QVBoxLayout;
    layout->addLayout(buttons);
    // The other parties in the fixed order O, A, T, B. For 'T' this gives O, A, B, and that order
    // decides what the numbered copy buttons stand for.
    std::vector<char> others;
    for (char p : {'O', 'A', 'T', 'B'})
        if (p != party) others.push_back(p);
    // Numbers 1 to 3 copy to the others, 4 copies to all of them, and 5 to 7 copy from the others.
    // The name is party and digit, such as "A5", except that number 7 on the billing page is
    // called "BitBtn32".
    auto copyButton = [&](int number, const std::string& text) {
        const std::string name = party == 'B' && number == 7 ? "BitBtn32" : std::string(1, party) + char('0' + number);
        QPushButton* b = button(name.c_str(), text.c_str());
        b->setMinimumWidth(b->sizeHint().width() + 12);
        // name is captured by value, since the local string is gone by the time the button is
        // clicked. DomainCopyClick learns source and target from it, so name and caption must
        // agree.
        connect(b, &QPushButton::clicked, this, [this, name] {
            DomainCopyClick(forms_.domain.reg, name);
            refresh();
        });
        buttons->addWidget(b);
    };
    // On the 'A' page A1, A2 and A3 read "Copy to Org", "Copy to Tech" and "Copy to Billing"; the
    // second loop gives A5, A6 and A7 the same parties as sources.
    for (int i = 0; i < 3; ++i) copyButton(i + 1, std::string("Copy to ") + pageShortName(others[size_t(i)]));
    copyButton(4, "Copy to ALL");
    for (int i = 0; i < 3; ++i) copyButton(i + 5, std::string("Copy From ") + pageShortName(others[size_t(i)]));
    buttons->addSpacing(12);
    // The clear button is number 8 of its page, "O8", "A8" or "T8", while the billing page uses
    // "BitBtn33". DomainClearClick selects by this name.
    const std::string clearName = party == 'B' ? "BitBtn33" : std::string(1, party) + "8";
    QPushButton* clear = button(clearName.c_str(), "Clear");
    connect(clear, &QPushButton::clicked, this, [this, clearName] {
        DomainClearClick(forms_.domain.reg, clearName);
        refresh();
    });
    buttons->addWidget(clear);
    buttons->addStretch(1);
    return scrolled(page);
}

// Makes the widgets common to the three review pages first, then lets the switch name them and
// store them in the members of the kind, and finally wires and lays them out in one place.
QWidget* RegistrationPanel::reviewPage(RegKind kind) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* view = new QPlainTextEdit;
    view->setReadOnly(true);
    // Keeps one template line to one line on screen; long lines are reached by scrolling.
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    view->setFont(templateViewQFont(TemplateViewFont(kind)));
    // Eight spaces wide, measured in the view's own font, so it has to come after setFont.
    view->setTabStopDistance(8 * QFontMetricsF(view->font()).horizontalAdvance(' '));
    QPalette pal = view->palette();
    pal.setColor(QPalette::Text, Qt::black);
    view->setPalette(pal);
    view->setMinimumHeight(160);
    layout->addWidget(view, 1);

    // Each case below must set all five: they are connected and added to the layout after the
    // switch, without a test for null.
    QPushButton *show = nullptr, *mail = nullptr, *print = nullptr, *clear = nullptr, *defaults = nullptr;
    // Beside "Save as Default": whether the password goes with the defaults.
    auto* keep = new QCheckBox(kKeepPasswordCaption);
    keep->setToolTip(
        "Unticked, \"Save as Default\" leaves the authorization password out of the saved defaults "
        "(and removes one saved before).");
    QLabel* statusLine = new QLabel("status...");
    auto* progress = new QProgressBar;
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setTextVisible(false);
    switch (kind) {
        case RegKind::Domain:
            Memo1 = view;
            view->setObjectName("Memo1");
            show = ShowForm = button("ShowForm", "Show Form");
            show->setToolTip("Shows the form that will be sent to the Internic.");
            mail = BitBtn2 = button("BitBtn2", "Mail to InterNIC");
            mail->setToolTip("Mails application to the Internic");
            print = DomainPrintBttn = button("DomainPrintBttn", "Print");
            clear = BitBtn4 = button("BitBtn4", "Clear All");
            clear->setToolTip("Clears all entries on previous tabs.");
            defaults = DomainDefultButton = button("DomainDefultButton", "Save as Default");
            status = statusLine;
            status->setObjectName("status");
            MailProgress = progress;
            progress->setObjectName("MailProgress");
            // "BitBtn4" clears the entries of the whole domain form, unlike the page buttons,
            // which pass names of their own.
            connect(clear, &QPushButton::clicked, this, [this] {
                DomainClearClick(forms_.domain.reg, "BitBtn4");
                refresh();
            });
            DomainKeepPassword = keep;
            keep->setObjectName("DomainKeepPassword");
            // toggled also fires when refresh calls setChecked, hence the guard.
            connect(keep, &QCheckBox::toggled, this, [this](bool on) {
                if (!syncing_) forms_.domain.keepPassword = on;
            });
            // The fields and the tick are read when the button is clicked, so the current values
            // are saved, not those from when the page was built.
            connect(defaults, &QPushButton::clicked, this,
                    [this] { SaveDomainDefaults(ws_, forms_.domain.reg, forms_.domain.keepPassword); });
            break;
        case RegKind::Host:
            Memo2 = view;
            view->setObjectName("Memo2");
            show = HostShowForm = button("HostShowForm", "Show Form");
            show->setToolTip("Shows the form as it will be sent to the Internic.");
            mail = HostMailtoNic = button("HostMailtoNic", "Mail to InterNIC");
            mail->setToolTip("Mails the application to the Internic.");
            print = HostPrintBttn = button("HostPrintBttn", "Print");
            clear = HostCancel = button("HostCancel", "Clear All");
            clear->setToolTip("Clears all previous tab settings.");
            defaults = HostDefaultButton = button("HostDefaultButton", "Save as Default");
            hoststatus = statusLine;
            hoststatus->setObjectName("hoststatus");
            HostMailProgress = progress;
            progress->setObjectName("HostMailProgress");
            // Host and contact each have one clear function that gets the whole form, so no button
            // name is passed as it is for the domain.
            connect(clear, &QPushButton::clicked, this, [this] {
                HostCancelClick(forms_.host);
                refresh();
            });
            HostKeepPassword = keep;
            keep->setObjectName("HostKeepPassword");
            connect(keep, &QCheckBox::toggled, this, [this](bool on) {
                if (!syncing_) forms_.host.keepPassword = on;
            });
            connect(defaults, &QPushButton::clicked, this,
                    [this] { SaveHostDefaults(ws_, forms_.host.reg, forms_.host.keepPassword); });
            break;
        case RegKind::Contact:
            Memo3 = view;
            view->setObjectName("Memo3");
            show = ContactShowForm = button("ContactShowForm", "Show Form");
            show->setToolTip("Shows the form that will be sent to the Internic.");
            mail = ContactMailtoNic = button("ContactMailtoNic", "Mail to NIC");
            mail->setToolTip("Mails the application to the Internic");
            print = BitBtn5 = button("BitBtn5", "Print");
            clear = ContactClear = button("ContactClear", "Clear All");
            clear->setToolTip("Clears all info on previous tabs.");
            defaults = ContactDefaultButton = button("ContactDefaultButton", "Save as Default");
            Cstatus = statusLine;
            Cstatus->setObjectName("Cstatus");
            Cmailprogress = progress;
            progress->setObjectName("Cmailprogress");
            connect(clear, &QPushButton::clicked, this, [this] {
                ContactClearClick(forms_.contact);
                refresh();
            });
            ContactKeepPassword = keep;
            keep->setObjectName("ContactKeepPassword");
            connect(keep, &QCheckBox::toggled, this, [this](bool on) {
                if (!syncing_) forms_.contact.keepPassword = on;
            });
            connect(defaults, &QPushButton::clicked, this,
                    [this] { SaveContactDefaults(ws_, forms_.contact.reg, forms_.contact.keepPassword); });
            break;
    }
    // Shared by the three pages. The kind is captured by value and leads the handlers to the right
    // form.
    connect(show, &QPushButton::clicked, this, [this, kind] { showForm(kind); });
    connect(mail, &QPushButton::clicked, this, [this, kind] { mailForm(kind); });
    connect(print, &QPushButton::clicked, this, [this, kind] { printForm(kind); });

    auto* row = new QHBoxLayout;
    for (QPushButton* b : {show, mail, print}) row->addWidget(b);
    row->addStretch(1);
    row->addWidget(clear);
    row->addWidget(defaults);
    layout->addLayout(row);
    auto* keepRow = new QHBoxLayout;
    keepRow->addStretch(1);
    keepRow->addWidget(keep);
    layout->addLayout(keepRow);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(statusLine, 1);
    statusRow->addWidget(progress, 1);
    layout->addLayout(statusRow);
    return page;
}

// Builds the host pages on the same pattern as the domain's: bound controls on the first two
// pages, then the common review page.
QWidget* RegistrationPanel::buildHost() {
    HostReg& r = forms_.host.reg;
    HostPages = new QTabWidget;
    HostPages->setObjectName("HostPages");
    {
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        HostName = nameCombo("HostName", &r.HostName, RegKind::Host);
        form->addRow(caption("Host Name"), HostName);
        auto* ops = new QGroupBox;
        ops->setObjectName("HostOperation");
        auto* ol = new QHBoxLayout(ops);
        NewHostRadio = radio("NewHostRadio", "New Host");
        ModifyHostRadio = radio("ModifyHostRadio", "Modify Host");
        DeleteHostRadio = radio("DeleteHostRadio", "Delete Host");
        // Gives checkOperation a group it can release, as on the domain page.
        auto* group = new QButtonGroup(ops);
        for (QRadioButton* b : {NewHostRadio, ModifyHostRadio, DeleteHostRadio}) {
            group->addButton(b);
            ol->addWidget(b);
            connect(b, &QRadioButton::clicked, this, [this, b] { operationClicked(b); });
        }
        ol->addStretch(1);
        form->addRow(ops);
        HostNicHandle = edit("HostNicHandle", &r.HostNicHandle);
        form->addRow(caption("Host NIC Handle (If Known)"), HostNicHandle);
        HostAuthScheme = combo("HostAuthScheme", &r.HostAuthScheme, AuthSchemeItems());
        form->addRow(caption("Authorization Type"), HostAuthScheme);
        HostAuthInfoLabel = caption("Authorization Info");
        HostAuthInfoLabel->setObjectName("HostAuthInfoLabel");
        HostAuthInfo = secretEdit("HostAuthInfo", &r.HostAuthInfo);
        form->addRow(HostAuthInfoLabel, HostAuthInfo);
        HostIPAddress = edit("HostIPAddress", &r.HostIPAddress);
        form->addRow(caption("Host IP Address"), HostIPAddress);
        HostPages->addTab(scrolled(page), "Type && Host");
    }
    {
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        const char* names[12] = {"HCNicHandle", "HCRole", "HCName",    "HCOrg",   "HCAddr", "HCCity",
                                 "HCState",     "HCZip",  "HCCountry", "HCPhone", "HCFax",  "HCMail"};
        for (int i = 0; i < 12; ++i) {
            // The first caption differs from the domain's wording; the other eleven come from the
            // shared list.
            const char* label = i == 0 ? "Nic Handle (If Known)" : kPartyFields[i];
            // The object name is also the key by which HostField finds the field, so renaming a
            // control here changes which field it is looked up by.
            form->addRow(caption(label), edit(names[i], HostField(r, names[i])));
        }
        HostPages->addTab(scrolled(page), "Host Contact");
    }
    HostPages->addTab(reviewPage(RegKind::Host), "Review && Submit");
    return HostPages;
}

// Builds the contact pages. The first carries two separate scheme and info pairs: authorization
// goes to section 0 of the template, authentication to section 3.
QWidget* RegistrationPanel::buildContact() {
    ContactReg& r = forms_.contact.reg;
    ContactPages = new QTabWidget;
    ContactPages->setObjectName("ContactPages");
    {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        auto* top = new QFormLayout;
        Contactname = nameCombo("Contactname", &r.Contactname, RegKind::Contact);
        top->addRow(caption("ContactName"), Contactname);
        auto* ops = new QGroupBox;
        ops->setObjectName("ContactOperation");
        auto* ol = new QHBoxLayout(ops);
        NewContactRadio = radio("NewContactRadio", "New Contact");
        ModifyContactRadio = radio("ModifyContactRadio", "Modify Contact");
        DeleteContactRadio = radio("DeleteContactRadio", "Delete Contact");
        auto* group = new QButtonGroup(ops);
        for (QRadioButton* b : {NewContactRadio, ModifyContactRadio, DeleteContactRadio}) {
            group->addButton(b);
            ol->addWidget(b);
            connect(b, &QRadioButton::clicked, this, [this, b] { operationClicked(b); });
        }
        ol->addStretch(1);
        top->addRow(ops);
        layout->addLayout(top);

        auto* authorization = new QGroupBox("Authorization");
        authorization->setObjectName("AuthorizationBox");
        auto* af = new QFormLayout(authorization);
        ContactAuthorizationType = combo("ContactAuthorizationType", &r.ContactAuthorizationType, AuthSchemeItems());
        af->addRow(caption("Authorization Type"), ContactAuthorizationType);
        ContactAuthorizationInfo = secretEdit("ContactAuthorizationInfo", &r.ContactAuthorizationInfo);
        af->addRow(caption("Authorization Info"), ContactAuthorizationInfo);
        layout->addWidget(authorization);

        auto* notify = new QGroupBox("Notify Information");
        notify->setObjectName("NotifyBox");
        auto* nf = new QFormLayout(notify);
        ContactNotifyUpdates = combo("ContactNotifyUpdates", &r.ContactNotifyUpdates, ContactNotifyUpdatesItems());
        nf->addRow(caption("Notify Updates"), ContactNotifyUpdates);
        ContactNotifyUse = combo("ContactNotifyUse", &r.ContactNotifyUse, ContactNotifyUseItems());
        nf->addRow(caption("Notify Use"), ContactNotifyUse);
        layout->addWidget(notify);

        auto* authentication = new QGroupBox("Authentication ");
        authentication->setObjectName("AuthenticationBox");
        auto* tf = new QFormLayout(authentication);
        // This combo box uses the same list as the authorization type but a field of its own. Its
        // value also decides how the info field below is echoed.
        ContactAuthenticationType = combo("ContactAuthenticationType", &r.ContactAuthenticationType, AuthSchemeItems());
        tf->addRow(caption("Authorization Type"), ContactAuthenticationType);
        // Made as a plain edit, not by secretEdit, because the field holds a mail address under
        // some schemes; refresh switches the echo to match the scheme.
        ContactAuthenticationInfo = edit("ContactAuthenticationInfo", &r.ContactAuthenticationInfo);
        tf->addRow(caption("E-Mail Address"), ContactAuthenticationInfo);
        auto* pub = new QWidget;
        auto* pl = new QHBoxLayout(pub);
        pl->setContentsMargins(0, 0, 0, 0);
        PublicYesRadio = radio("PublicYesRadio", "Public");
        PublicNoRadio = radio("PublicNoRadio", "Confidential");
        auto* pg = new QButtonGroup(pub);
        pg->addButton(PublicYesRadio);
        pg->addButton(PublicNoRadio);
        pl->addWidget(PublicYesRadio);
        pl->addWidget(PublicNoRadio);
        pl->addStretch(1);
        connect(PublicYesRadio, &QRadioButton::clicked, this, [this] { forms_.contact.reg.publicFlag = "Y"; });
        connect(PublicNoRadio, &QRadioButton::clicked, this, [this] { forms_.contact.reg.publicFlag = "N"; });
        tf->addRow(caption("Auth Type to be made"), pub);
        layout->addWidget(authentication);
        layout->addStretch(1);
        ContactPages->addTab(scrolled(page), "Authorization, Notify && Authentication");
    }
    {
        auto* page = new QWidget;
        auto* form = new QFormLayout(page);
        // The second string is both the object name and the key for ContactField. The contact's
        // name is absent because its combo box is on the first page.
        const std::pair<const char*, const char*> rows[] = {
            {"Nic Handle", "ContactNicHandle"},
            {"(I)ndividual or (R)ole", "ContactRole"},
            {"Organization Name", "ContactOrgName"},
            {"Street Address", "ContactAddr"},
            {"City", "ContactCity"},
            {"State / Province", "ContactState"},
            {"Postal Code", "ContactZip"},
            {"Country", "ContactCountry"},
            {"Phone", "ContactPhone"},
            {"Fax", "ContactFax"},
            {"E-Mail", "ContactMail"},
        };
        for (const auto& [label, name] : rows) {
            QLineEdit* e = edit(name, ContactField(r, name));
            // These two are kept in members because refresh enables and disables them; the other
            // fields are reached through edits_ alone.
            if (std::string_view(name) == "ContactNicHandle") ContactNicHandle = e;
            if (std::string_view(name) == "ContactRole") ContactRole = e;
            form->addRow(caption(label), e);
        }
        ContactPages->addTab(scrolled(page), "Contact");
    }
    ContactPages->addTab(reviewPage(RegKind::Contact), "Review && Submit");
    return ContactPages;
}

// ---------------------------------------------------------------------------
// Handlers

void RegistrationPanel::fieldChanged(QComboBox* c) {
    // Stores the new text of a combo box in its field and then runs what depends on it. The field
    // has to be written first, since the functions called below are handed the form and work from
    // its contents.
    if (syncing_) return;
    for (const ComboBinding& b : combos_) {
        if (b.combo != c) continue;
        *b.field = fromQ(c->currentText());
        break;
    }
    // A scheme change updates the form's dependent state, and a name change tries to load the
    // record of that name. The remaining boxes, such as the notify lists, affect no other control
    // and return without a refresh.
    if (c == AuthScheme) AuthSchemeChange(forms_.domain);
    else if (c == HostAuthScheme) HostAuthSchemeChange(forms_.host);
    else if (c == DomainNameEdit) LoadDomainRecord(ws_, forms_.domain);
    else if (c == HostName) LoadHostRecord(ws_, forms_.host);
    else if (c == Contactname) LoadContactRecord(ws_, forms_.contact);
    else if (c != ContactAuthenticationType) return;  // it decides whether its info field shows dots
    // Runs while the user may still be typing in c. That does not disturb the cursor, because
    // refresh leaves a widget alone when its text already equals the field.
    refresh();
}

void RegistrationPanel::nameChosen(RegKind kind, QComboBox* c, int index) {
    if (syncing_) return;
    // Choosing the entry already current puts its text back too.
    if (index >= 0 && c->currentText() != c->itemText(index)) c->setEditText(c->itemText(index));
    // Stored last. Text set by the program does not emit textEdited, so nothing resets this index
    // to -1 until the user types in the box.
    switch (kind) {
        case RegKind::Domain: forms_.domain.nameIndex = index; break;
        case RegKind::Host: forms_.host.nameIndex = index; break;
        case RegKind::Contact: forms_.contact.nameIndex = index; break;
    }
}

void RegistrationPanel::operationClicked(QRadioButton* which) {
    // Finds the operation by comparing button pointers. The delete handlers also get the
    // workspace; whatever a handler changes in the form, enabled flags included, becomes visible
    // through the refresh at the end.
    if (which == NewDomainRadio) NewDomainRadioClick(forms_.domain);
    else if (which == ModifyDomainRadio) ModifyDomainRadioClick(forms_.domain);
    else if (which == DeleteDomainRadio) DeleteDomainRadioClick(ws_, forms_.domain);
    else if (which == NewHostRadio) NewHostRadioClick(forms_.host);
    else if (which == ModifyHostRadio) ModifyHostRadioClick(forms_.host);
    else if (which == DeleteHostRadio) DeleteHostRadioClick(ws_, forms_.host);
    else if (which == NewContactRadio) NewContactRadioClick(forms_.contact);
    else if (which == ModifyContactRadio) ModifyContactRadioClick(forms_.contact);
    else if (which == DeleteContactRadio) DeleteContactRadioClick(ws_, forms_.contact);
    refresh();
}

void RegistrationPanel::showForm(RegKind kind) {
    // The click fills the template view in forms_ and may change the name list in the workspace;
    // refresh then brings both to the screen.
    ShowFormClick(ws_, forms_, kind);
    refresh();
}

void RegistrationPanel::mailForm(RegKind kind) {
    // The result is not used here: refresh follows a sent mail and a failed one alike, so that the
    // widgets match the forms in either case.
    MailClick(ws_, forms_, kind, smtp_);
    refresh();
}

void RegistrationPanel::printForm(RegKind kind) {
    // Offers the printer a document name and a PDF path. For the domain "example.com" the path
    // ends in "example.com.pdf" inside the domains folder; if the name cannot be a file name, or
    // the path cannot be resolved, the bare name with ".pdf" is used.
    const std::string& name = ItemName(forms_, kind);
    std::string pdf = name + ".pdf";
    if (IsUsableItemName(name))
        if (auto p = ws_.locateForWrite(platform::joinPath(KindFolderText(ws_, kind), pdf))) pdf = p->string();
    // Has to come before PrintClick, which sees the printer through TextPrinter, an interface
    // without a way to pass the name and the path.
    printer_->prepare(name, pdf);
    PrintClick(ws_, forms_, kind, *printer_);
    refresh();
}

// Runs once from the constructor and again for each notification that registration settings were
// loaded.
void RegistrationPanel::settingsLoaded() {
    ApplyRegistrationSettings(ws_, forms_);
    refresh();
}

// ---------------------------------------------------------------------------
// Showing the forms

void RegistrationPanel::showNameList(QComboBox* c, const std::vector<std::string>& list) {
    // Rebuilds the list only if its length or an entry differs. Skipping the rebuild matters
    // because refresh runs on typing in a name box, and clearing the box each time would disturb
    // the cursor.
    bool same = c->count() == int(list.size());
    for (int i = 0; same && i < c->count(); ++i) same = fromQ(c->itemText(i)) == list[size_t(i)];
    if (same) return;
    // clear() also empties the edit line, so the text is saved here and put back at the end.
    const QString text = c->currentText();
    c->clear();
    for (const auto& n : list) c->addItem(toQ(n));
    // Adding to an empty box selects the first name, which would replace the text. The index is
    // reset first and the saved text set after it, as changing the index alters the edit line as
    // well.
    c->setCurrentIndex(-1);
    c->setEditText(text);
}

void RegistrationPanel::showView(QPlainTextEdit* view, const std::vector<std::string>& lines) {
    // Lines are joined by '\n' to match toPlainText. When nothing changed the view is left alone
    // and so keeps its scroll position and selection.
    QStringList shown;
    for (const auto& l : lines) shown << toQ(l);
    const QString text = shown.join('\n');
    if (view->toPlainText() != text) view->setPlainText(text);
}

namespace {

// Shows the operation "N", "M" or "D" on three buttons; another value, the empty one included,
// leaves all three unchecked.
void checkOperation(QRadioButton* n, QRadioButton* m, QRadioButton* d, const std::string& op) {
    QRadioButton* on = op == "N" ? n : op == "M" ? m : op == "D" ? d : nullptr;
    for (QRadioButton* b : {n, m, d}) {
        if (b == on || !b->isChecked()) continue;
        // Unchecking a button of an exclusive group needs the group let go.
        QButtonGroup* g = b->group();
        if (g) g->setExclusive(false);
        b->setChecked(false);
        // Made exclusive again at once, so that the user's next click still clears the other
        // buttons.
        if (g) g->setExclusive(true);
    }
    if (on && !on->isChecked()) on->setChecked(true);
}

// The same for two buttons whose values are passed in: with "E" and "P", the value "P" checks the
// second button, and a value equal to neither clears both.
void checkPair(QRadioButton* first, QRadioButton* second, const std::string& value, const char* firstValue,
               const char* secondValue) {
    QRadioButton* on = value == firstValue ? first : value == secondValue ? second : nullptr;
    for (QRadioButton* b : {first, second}) {
        if (b == on || !b->isChecked()) continue;
        QButtonGroup* g = b->group();
        if (g) g->setExclusive(false);
        b->setChecked(false);
        if (g) g->setExclusive(true);
    }
    if (on && !on->isChecked()) on->setChecked(true);
}

}  // namespace

// Copies the whole state of forms_ and the name lists into the widgets. Each handler that changes
// the forms behind the widgets ends here. There must be no early return between setting and
// clearing syncing_, or later input would be ignored.
void RegistrationPanel::refresh() {
    syncing_ = true;
    // The lists come before the texts: showNameList puts back the old text of the box, and the
    // loop over combos_ then replaces it with the field's value.
    showNameList(DomainNameEdit, ws_.registration.DomainNameEdit);
    showNameList(HostName, ws_.registration.HostName);
    showNameList(Contactname, ws_.registration.Contactname);
    // Compared before setting, because setText moves the cursor to the end and would break typing
    // in the middle of a field.
    for (const EditBinding& b : edits_) {
        const QString t = toQ(*b.field);
        if (b.edit->text() != t) b.edit->setText(t);
    }
    for (const ComboBinding& b : combos_) {
        const QString t = toQ(*b.field);
        if (b.combo->currentText() != t) b.combo->setEditText(t);
    }
    // Compared in the converted form, since the stored CR LF would never equal the memo's plain
    // line breaks.
    const QString purpose = memoShown(forms_.domain.reg.PurposeEdit);
    if (PurposeEdit->toPlainText() != purpose) PurposeEdit->setPlainText(purpose);

    const DomainForm& d = forms_.domain;
    checkOperation(NewDomainRadio, ModifyDomainRadio, DeleteDomainRadio, d.reg.operation);
    checkPair(InvEMailRadio, InvPostalRadio, d.reg.invoice, "E", "P");
    // Enabled state and caption are kept in the form, where the scheme and operation functions can
    // change them without knowing the widgets.
    AuthInfoEdit->setEnabled(d.AuthInfoEditEnabled);
    AuthInfoLabel->setText(toQ(d.AuthInfoLabel));
    DomainKeepPassword->setChecked(d.keepPassword);
    // The widget receives a masked copy. Mailing and printing are handed forms_, so they work from
    // the view lines there and not from the text on screen.
    showView(Memo1, ShownTemplateView(RegKind::Domain, d.Memo1));

    // The host and contact parts follow the domain's pattern, each reading its own form.
    const HostForm& h = forms_.host;
    checkOperation(NewHostRadio, ModifyHostRadio, DeleteHostRadio, h.reg.operation);
    HostNicHandle->setEnabled(h.HostNicHandleEnabled);
    HostAuthInfo->setEnabled(h.HostAuthInfoEnabled);
    HostAuthInfoLabel->setText(toQ(h.HostAuthInfoLabel));
    HostKeepPassword->setChecked(h.keepPassword);
    showView(Memo2, ShownTemplateView(RegKind::Host, h.Memo2));

    const ContactForm& c = forms_.contact;
    checkOperation(NewContactRadio, ModifyContactRadio, DeleteContactRadio, c.reg.operation);
    checkPair(PublicYesRadio, PublicNoRadio, c.reg.publicFlag, "Y", "N");
    ContactAuthorizationType->setEnabled(c.ContactAuthorizationTypeEnabled);
    ContactAuthorizationInfo->setEnabled(c.ContactAuthorizationInfoEnabled);
    ContactNicHandle->setEnabled(c.ContactNicHandleEnabled);
    ContactRole->setEnabled(c.ContactRoleEnabled);
    // The authentication info is a password under CRYPT-PW, a mail address otherwise.
    const auto authenticationEcho =
        c.reg.ContactAuthenticationType == "CRYPT-PW" ? QLineEdit::Password : QLineEdit::Normal;
    if (ContactAuthenticationInfo->echoMode() != authenticationEcho)
        ContactAuthenticationInfo->setEchoMode(authenticationEcho);
    ContactKeepPassword->setChecked(c.keepPassword);
    showView(Memo3, ShownTemplateView(RegKind::Contact, c.Memo3));
    // Cleared last, after the final widget has been set, so that signals from the whole refresh
    // are ignored.
    syncing_ = false;
}

}  // namespace vardolin::regui
