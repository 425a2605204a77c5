/*
 * Shows the advanced boot options and the BIND 9 settings of the active server and passes the
 * user's changes on to the server logic. BootOptionsPanel edits a working copy, `state`: its
 * controls write into it as they change, the add dialog and the delete buttons work on its lists,
 * and "Update" hands it over for saving. When the boot options are announced as changed, the panel
 * fills `state` anew, shows it and then emits `refreshed`. Bind9SettingsPanel follows that signal
 * but keeps no working copy: it reads the settings afresh each time and passes on a field as soon
 * as it is left or toggled.
 */
#include "server/ui/advadd.h"

#include <algorithm>

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "core/ui/longwork.h"
#include "core/ui/qtprompter.h"
#include "server/notifications.h"
#include "server/ui/catalogpanel.h"

namespace vardolin::ui {

// ---------------------------------------------------------------------------
// Tadvancedadd

Tadvancedadd::Tadvancedadd(Workspace& ws, BootOptions& target, vardolin::TadvancedaddFields kind, QWidget* parent)
    : QDialog(parent), state(std::move(kind)), ws_(ws), target_(target) {
    setObjectName("advancedadd");
    setWindowTitle(qs(state.caption()));
    setModal(true);
    setHelpTopic(this, vardolin::TadvancedaddFields::kHelpTopic);

    option = new QLineEdit(this);
    option->setObjectName("option");
    option->setMinimumWidth(260);
    Button1 = new QPushButton("Add", this);
    Button1->setObjectName("Button1");
    // As the default button, "Add" is what Enter in the text field presses.
    Button1->setDefault(true);
    Button1->setAutoDefault(true);
    Button2 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");
    // Keeps "Cancel" from taking over the default role when it gets the focus.
    Button2->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(option);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(Button1);
    row->addWidget(Button2);
    layout->addLayout(row);
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, &Tadvancedadd::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

// Closes the dialog only when the logic returns true; otherwise it stays open with the text still
// in the field. `target_` is the options object given to the constructor, here the `state` of the
// panel that opened the dialog, so it must outlive the dialog.
void Tadvancedadd::Button1Click() {
    state.option = ss(option->text());
    if (state.Button1Click(ws_, target_)) accept();
}

// ---------------------------------------------------------------------------
// BootOptionsPanel

namespace {

QPushButton* pushButton(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // In a dialog, Qt makes push buttons auto-default, and Enter in one of the text fields could
    // then press one of them.
    b->setAutoDefault(false);
    return b;
}

// The buttons under the lists may be narrower than the style's usual width,
// so that the three lists fit the half of the tab the group has.
void allowNarrow(QPushButton* b) {
    const int text = b->fontMetrics().horizontalAdvance(b->text());
    // The label's width plus 24 pixels, but never more than the style's own width. A label of 40
    // may shrink to 64 where the style wants 75, and to 50 where the style wants only 50.
    b->setMinimumWidth(std::min(b->sizeHint().width(), text + 24));
}

// A list whose preferred size is small: the layout gives it the room there is.
class EntryList : public QListWidget {
public:
    using QListWidget::QListWidget;
    QSize sizeHint() const override { return {120, 120}; }
};

QCheckBox* checkBox(const char* name, const char* caption, QWidget* parent) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(name);
    return c;
}

QListWidget* listBox(const char* name, QWidget* parent) {
    auto* l = new EntryList(parent);
    l->setObjectName(name);
    // One row at most, because the delete handlers pass a single index on.
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    l->setMinimumHeight(60);
    return l;
}

// Rebuilds the list only when its entries differ. Clearing it drops the selection and the scroll
// position, which would otherwise be lost on each refresh that changes nothing.
void showList(QListWidget* box, const std::vector<std::string>& entries) {
    QStringList items;
    for (const std::string& e : entries) items << qs(e);
    QStringList shown;
    for (int i = 0; i < box->count(); ++i) shown << box->item(i)->text();
    if (shown != items) {
        box->clear();
        box->addItems(items);
    }
}

// Asks for the selected row, not the current one, since a list can have a current item that is not
// selected. With nothing selected the result is -1.
int selectedRow(const QListWidget* box) {
    const auto chosen = box->selectedItems();
    return chosen.isEmpty() ? -1 : box->row(chosen.front());
}

}  // namespace

BootOptionsPanel::BootOptionsPanel(Workspace& ws, QWidget* parent)
    : QGroupBox("Advanced Boot Options:", parent), ws_(ws) {
    setObjectName("bootOptionsGroup");

    forwardonly = checkBox("forwardonly", "Forward Only", this);
    norecursion = checkBox("norecursion", "No Recursion", this);
    querylog = checkBox("querylog", "Query Log", this);
    limittransfersin = checkBox("limittransfersin", "Limit Transfers-In", this);
    limittransfersperns = checkBox("limittransfersperns", "Limit-Xfers-Per-NS", this);
    transfersin = new QLineEdit(this);
    transfersin->setObjectName("transfersin");
    transfersns = new QLineEdit(this);
    transfersns->setObjectName("transfersns");
    for (QLineEdit* e : {transfersin, transfersns}) e->setMaximumWidth(80);

    xfrnetbox = listBox("xfrnetbox", this);
    addxfnet = pushButton("addxfnet", "Add", this);
    delxfrnet = pushButton("delxfrnet", "Delete", this);
    bogusbox = listBox("bogusbox", this);
    addbogusns = pushButton("addbogusns", "Add", this);
    deletebogusns = pushButton("deletebogusns", "Delete", this);
    forwardersbox = listBox("forwardersbox", this);
    addforwarder = pushButton("addforwarder", "Add", this);
    deleteforwarder = pushButton("deleteforwarder", "Delete", this);
    saveit = pushButton("saveit", "Update", this);

    // Options on the left, the two limits with their values on the right.
    auto* options = new QGridLayout;
    options->addWidget(forwardonly, 0, 0);
    options->addWidget(norecursion, 1, 0);
    options->addWidget(querylog, 2, 0);
    options->addWidget(limittransfersin, 0, 2);
    options->addWidget(transfersin, 0, 3);
    options->addWidget(limittransfersperns, 1, 2);
    options->addWidget(transfersns, 1, 3);
    // Column 1 holds no control and forms a gap of 12 pixels; the equally empty column 4 takes the
    // spare width, so the fields stay together on the left.
    options->setColumnMinimumWidth(1, 12);
    options->setColumnStretch(4, 1);

    // The three lists side by side, each with its caption and buttons.
    auto* lists = new QHBoxLayout;
    auto addList = [&](const char* caption, QListWidget* box, QPushButton* add, QPushButton* del, int stretch) {
        auto* column = new QVBoxLayout;
        auto* label = new QLabel(caption, this);
        label->setBuddy(box);
        column->addWidget(label);
        // The stretch gives the list all the spare height, while caption and buttons keep theirs.
        column->addWidget(box, 1);
        auto* buttons = new QHBoxLayout;
        allowNarrow(add);
        allowNarrow(del);
        buttons->addWidget(add);
        buttons->addWidget(del);
        column->addLayout(buttons);
        // The stretch values share out the width: with 5, 3 and 3 the first list gets about five
        // elevenths of it.
        lists->addLayout(column, stretch);
    };
    // Networks with masks are the longest entries.
    addList("XFRNets", xfrnetbox, addxfnet, delxfrnet, 5);
    addList("BogusNS", bogusbox, addbogusns, deletebogusns, 3);
    addList("Forwarders", forwardersbox, addforwarder, deleteforwarder, 3);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(saveit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);

    // The controls write into the editor's state as they change.
    auto bindCheck = [this](QCheckBox* box, bool BootOptions::*field) {
        // The pointer to member names the flag to write, so the same lambda serves all five check
        // boxes. It reaches the flag through `this`, and therefore always writes into the present
        // `state`.
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) { state.*field = on; });
    };
    bindCheck(forwardonly, &BootOptions::forwardonly);
    bindCheck(norecursion, &BootOptions::norecursion);
    bindCheck(querylog, &BootOptions::querylog);
    bindCheck(limittransfersin, &BootOptions::limittransfersin);
    bindCheck(limittransfersperns, &BootOptions::limittransfersperns);
    // The limits go into `state` as typed text, after each keystroke and unchecked at this point;
    // they leave the panel with the rest when "Update" is pressed.
    connect(transfersin, &QLineEdit::textChanged, this, [this](const QString& t) { state.transfersin = ss(t); });
    connect(transfersns, &QLineEdit::textChanged, this, [this](const QString& t) { state.transfersns = ss(t); });

    connect(saveit, &QPushButton::clicked, this, &BootOptionsPanel::saveitClick);
    connect(addxfnet, &QPushButton::clicked, this, &BootOptionsPanel::addxfnetClick);
    connect(addbogusns, &QPushButton::clicked, this, &BootOptionsPanel::addbogusnsClick);
    connect(addforwarder, &QPushButton::clicked, this, &BootOptionsPanel::addforwarderClick);
    connect(delxfrnet, &QPushButton::clicked, this, &BootOptionsPanel::delxfrnetClick);
    connect(deletebogusns, &QPushButton::clicked, this, &BootOptionsPanel::deletebogusnsClick);
    connect(deleteforwarder, &QPushButton::clicked, this, &BootOptionsPanel::deleteforwarderClick);

    // The callback uses `this`, so the subscription is kept in a member of the panel and not in a
    // local variable.
    bootOptionsChanged_ =
        ws_.notifications<ServerNotifications>().bootOptionsChanged.subscribe([this] { refresh(); }, runOnWindowThread);
    // The first filling. Nobody can be connected to `refreshed` yet, which is why
    // Bind9SettingsPanel also calls its own refresh when it is built.
    refresh();
}

BootOptionsPanel::~BootOptionsPanel() = default;

// The order matters: `state` is filled first because showState copies from it, and `refreshed`
// comes last so that followers find this panel up to date. Entries made since the last save are
// not merged in; what FillBootOptions leaves in `state` is what the controls show.
void BootOptionsPanel::refresh() {
    FillBootOptions(ws_, state);
    showState();
    showCommands();
    emit refreshed();
}

// Works from the values of the moment; the button keeps its look until this is called again after
// `serverCommandsEnabled` or `busy` has changed.
void BootOptionsPanel::showCommands() { saveit->setEnabled(ws_.main.serverCommandsEnabled && !ws_.busy); }

void BootOptionsPanel::showState() {
    {
        // Setting a control would otherwise emit its change signal and write back into `state`
        // while it is being shown. The blockers end with this block, after which the user's edits
        // count again.
        const QSignalBlocker b1(forwardonly), b2(norecursion), b3(querylog), b4(limittransfersin),
            b5(limittransfersperns), b6(transfersin), b7(transfersns);
        forwardonly->setChecked(state.forwardonly);
        norecursion->setChecked(state.norecursion);
        querylog->setChecked(state.querylog);
        limittransfersin->setChecked(state.limittransfersin);
        limittransfersperns->setChecked(state.limittransfersperns);
        // Text that is already right is left alone, because setText moves the cursor to the end
        // and drops the selection.
        if (transfersin->text() != qs(state.transfersin)) transfersin->setText(qs(state.transfersin));
        if (transfersns->text() != qs(state.transfersns)) transfersns->setText(qs(state.transfersns));
    }
    // Needs no blockers: the lists have no handler that writes their rows or selection into
    // `state`.
    showLists();
}

void BootOptionsPanel::showLists() {
    showList(xfrnetbox, state.xfrnetbox);
    showList(bogusbox, state.bogusbox);
    showList(forwardersbox, state.forwardersbox);
}

void BootOptionsPanel::saveitClick() {
    // A copy: the read-back refreshes `state` while the logic works.
    const BootOptions entered = state;
    // `changed` goes out only when SaveBootOptions returns true, so listeners are not told of a
    // save that did not happen.
    if (SaveBootOptions(ws_, entered)) emit changed();
}

// Runs the dialog to its end before returning. The dialog is given `state` itself, not a copy, so
// an added entry is there as soon as exec returns. The lists are shown anew after a cancel too,
// which costs nothing because showList skips unchanged ones.
void BootOptionsPanel::openEntryDialog(vardolin::TadvancedaddFields kind) {
    Tadvancedadd dialog(ws_, state, std::move(kind), window());
    dialog.exec();
    showLists();
}

void BootOptionsPanel::addxfnetClick() { openEntryDialog(addxfnetDialog()); }
void BootOptionsPanel::addbogusnsClick() { openEntryDialog(addbogusnsDialog()); }
void BootOptionsPanel::addforwarderClick() { openEntryDialog(addforwarderDialog()); }

void BootOptionsPanel::delxfrnetClick() {
    // The selection is not tracked in `state`, so the index is fetched right before the logic
    // needs it; -1 is passed on when no row is selected.
    state.xfrnetboxIndex = selectedRow(xfrnetbox);
    // The namespace must be written out: inside this method the plain name finds the method
    // itself, not the logic's function.
    vardolin::delxfrnetClick(ws_, state);
    showLists();
}

void BootOptionsPanel::deletebogusnsClick() {
    // Must come before the call below, which would otherwise work with the index left from an
    // earlier click.
    state.bogusboxIndex = selectedRow(bogusbox);
    vardolin::deletebogusnsClick(ws_, state);
    showLists();
}

void BootOptionsPanel::deleteforwarderClick() {
    state.forwardersboxIndex = selectedRow(forwardersbox);
    // Changes only `state`; the box on screen follows through showLists.
    vardolin::deleteforwarderClick(ws_, state);
    showLists();
}

// ---------------------------------------------------------------------------
// Bind9SettingsPanel

namespace {

QSpinBox* portBox(const char* name, QWidget* parent) {
    auto* b = new QSpinBox(parent);
    b->setObjectName(name);
    // The spin box holds every value to this range, so the port text passed to `apply` is always a
    // number from 1 to 65535.
    b->setRange(1, 65535);
    b->setMaximumWidth(100);
    return b;
}

// The placeholder shows only while the field is empty and tells the user what leaving it empty
// means, such as "all addresses".
QLineEdit* lineEdit(const char* name, const char* placeholder, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setPlaceholderText(placeholder);
    return e;
}

}  // namespace

// `bootOptions` may be null; this panel then shows the settings once and afterwards only after its
// own changes. The pointer is also handed to the CatalogPanel.
Bind9SettingsPanel::Bind9SettingsPanel(Workspace& ws, BootOptionsPanel* bootOptions, QWidget* parent)
    : QGroupBox("BIND 9 Server", parent), ws_(ws) {
    setObjectName("bind9Group");
    listenaddress = lineEdit("listenaddress", "all addresses", this);
    listenport = portBox("listenport", this);
    notify = checkBox("notify", "Send NOTIFY", this);
    rndcaddress = lineEdit("rndcaddress", "", this);
    rndcport = portBox("rndcport", this);
    rndckey = lineEdit("rndckey", "rndc.key beside the boot file", this);
    systemservice = checkBox("systemservice", "Run as a System Service", this);

    auto* form = new QFormLayout;
    form->addRow("Listen Address:", listenaddress);
    form->addRow("Listen Port:", listenport);
    form->addRow("rndc Address:", rndcaddress);
    form->addRow("rndc Port:", rndcport);
    form->addRow("rndc Key File:", rndckey);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(notify);
    boxes->addWidget(systemservice);
    boxes->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(boxes);
    layout->addWidget(new CatalogPanel(ws_, bootOptions, this));

    // editingFinished comes with Enter and with loss of focus, even when nothing was typed, so
    // `apply` has to compare before it stores. The lambda keeps only the pointer to the field
    // name, which is fine for string literals because they last as long as the program.
    auto onLeave = [this](QLineEdit* e, const char* field) {
        connect(e, &QLineEdit::editingFinished, this, [this, e, field] { apply(field, ss(e->text())); });
    };
    onLeave(listenaddress, "listen-address");
    onLeave(rndcaddress, "rndc-address");
    onLeave(rndckey, "rndc-key");
    auto onPort = [this](QSpinBox* b, const char* field) {
        // Waits until the editing ends; valueChanged would store the steps on the way, such as 5
        // and 53 while 5300 is being typed.
        connect(b, &QSpinBox::editingFinished, this, [this, b, field] { apply(field, std::to_string(b->value())); });
    };
    onPort(listenport, "listen-port");
    onPort(rndcport, "rndc-port");
    auto onBox = [this](QCheckBox* c, const char* field) {
        // A check box has no editing to finish, so a click is applied at once. The words "yes" and
        // "no" are compared as text with what Bind9FieldText returns, so both sides must spell
        // them alike.
        connect(c, &QCheckBox::toggled, this, [this, field](bool on) { apply(field, on ? "yes" : "no"); });
    };
    onBox(notify, "notify");
    onBox(systemservice, "system-service");

    // `refreshed` comes after the boot options were filled anew, for instance because another
    // server was loaded, and these fields must then show that server's settings.
    if (bootOptions) connect(bootOptions, &BootOptionsPanel::refreshed, this, &Bind9SettingsPanel::refresh);
    refresh();
}

void Bind9SettingsPanel::apply(const char* field, const std::string& value) {
    // Only a change is stored; leaving a field as it was writes nothing.
    if (Bind9FieldText(ActiveBind9Settings(ws_), field) != value) ApplyBind9Field(ws_, field, value);
    // Runs whether or not something was stored, so the fields show the settings as they now stand
    // and not merely what was typed.
    refresh();
}

// Replaces the contents of all fields, including text that was typed but not yet applied.
void Bind9SettingsPanel::refresh() {
    const Bind9Settings s = ActiveBind9Settings(ws_);
    // Without the blockers, setting a check box would emit `toggled` and call `apply`, which calls
    // refresh again while the other fields still show old values.
    const QSignalBlocker b1(listenaddress), b2(listenport), b3(notify), b4(rndcaddress), b5(rndcport), b6(rndckey),
        b7(systemservice);
    listenaddress->setText(qs(s.listenAddress));
    listenport->setValue(s.listenPort);
    notify->setChecked(s.notify);
    rndcaddress->setText(qs(s.rndcAddress));
    rndcport->setValue(s.rndcPort);
    rndckey->setText(qs(s.rndcKeyFile));
    systemservice->setChecked(s.systemService);
    // Applies to the whole group and so to the CatalogPanel inside it as well. Without a path in
    // `tobeloaded` there is no active server whose settings could be edited.
    setEnabled(ws_.main.serverCommandsEnabled && ws_.maindata.tobeloaded.size() > 0);
}

}  // namespace vardolin::ui
