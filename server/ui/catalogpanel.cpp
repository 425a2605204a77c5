/*
 * Edits the catalog zone settings of the active server, the one named by ws_.maindata.tobelname.
 * refresh() loads the stored settings into the controls, state() gathers the controls back into a
 * CatalogSettings, and applyClick() passes that to StoreCatalogSettings and reloads when it
 * succeeds. Until then edits live only in the widgets, so a refresh() from any source drops them.
 * Enabled states are worked out in showEnabled(), which has to run after each change to the check
 * boxes, the list or its selection.
 */
#include "server/ui/catalogpanel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/ui/qtprompter.h"
#include "server/namedconf.h"
#include "server/ui/advadd.h"

namespace vardolin::ui {

namespace {

QPushButton* pushButton(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Inside a QDialog a push button is auto-default and could be pressed by Return in an edit; in
    // `secondary`, Return is meant to add the address.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* lineEdit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

}  // namespace

CatalogPanel::CatalogPanel(Workspace& ws, BootOptionsPanel* bootOptions, QWidget* parent)
    : QGroupBox("Catalog Zone", parent), ws_(ws) {
    setObjectName("catalogGroup");

    publish = new QCheckBox("Publish a catalog zone", this);
    publish->setObjectName("publish");
    publish->setToolTip(
        "The server's primary zones are listed in a catalog zone; the secondaries below "
        "transfer it and learn which zones to serve.");
    zoneName = lineEdit("zoneName", this);
    secondaries = new QListWidget(this);
    secondaries->setObjectName("secondaries");
    secondaries->setMaximumHeight(72);
    secondary = lineEdit("secondary", this);
    secondary->setPlaceholderText("192.0.2.7 or 192.0.2.7 port 5301");
    secondary->setToolTip("The address of a secondary: it may transfer the zones and is sent NOTIFY; no one else is.");
    addsecondary = pushButton("addsecondary", "Add", this);
    delsecondary = pushButton("delsecondary", "Delete", this);
    follow = new QCheckBox("Follow a catalog zone", this);
    follow->setObjectName("follow");
    follow->setToolTip("This server is a secondary: it serves every zone its primary's catalog zone lists.");
    primary = lineEdit("primary", this);
    primary->setPlaceholderText("192.0.2.1 or 192.0.2.1 port 5300");
    followZone = lineEdit("followZone", this);
    apply = pushButton("apply", "Apply", this);

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(publish, row++, 0, 1, 3);
    auto* nameLabel = new QLabel("Catalog zone:", this);
    nameLabel->setBuddy(zoneName);
    grid->addWidget(nameLabel, row, 0);
    grid->addWidget(zoneName, row++, 1, 1, 2);
    auto* secLabel = new QLabel("Secondaries:", this);
    secLabel->setBuddy(secondary);
    grid->addWidget(secLabel, row, 0, Qt::AlignTop);
    grid->addWidget(secondaries, row, 1, 2, 1);
    auto* secButtons = new QVBoxLayout;
    secButtons->addWidget(addsecondary);
    secButtons->addWidget(delsecondary);
    secButtons->addStretch(1);
    grid->addLayout(secButtons, row, 2, 2, 1);
    // The list and the button column both span two rows: they start at row 2 and fill 2 and 3, so
    // the edit for a new address goes into row 4.
    row += 2;
    grid->addWidget(secondary, row++, 1);
    grid->addWidget(follow, row++, 0, 1, 3);
    auto* primLabel = new QLabel("Primary:", this);
    primLabel->setBuddy(primary);
    grid->addWidget(primLabel, row, 0);
    grid->addWidget(primary, row++, 1, 1, 2);
    auto* followLabel = new QLabel("Its catalog zone:", this);
    followLabel->setBuddy(followZone);
    grid->addWidget(followLabel, row, 0);
    grid->addWidget(followZone, row++, 1, 1, 2);
    grid->setColumnStretch(1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(apply);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bottom);

    connect(publish, &QCheckBox::toggled, this, &CatalogPanel::showEnabled);
    connect(follow, &QCheckBox::toggled, this, &CatalogPanel::showEnabled);
    connect(secondaries, &QListWidget::itemSelectionChanged, this, &CatalogPanel::showEnabled);
    connect(addsecondary, &QPushButton::clicked, this, &CatalogPanel::addsecondaryClick);
    connect(secondary, &QLineEdit::returnPressed, this, &CatalogPanel::addsecondaryClick);
    connect(delsecondary, &QPushButton::clicked, this, &CatalogPanel::delsecondaryClick);
    connect(apply, &QPushButton::clicked, this, &CatalogPanel::applyClick);
    // Without a boot options editor, the settings are reloaded only when the group is shown, after
    // a successful "Apply", or by a direct call to refresh().
    if (bootOptions) connect(bootOptions, &BootOptionsPanel::refreshed, this, &CatalogPanel::refresh);
    refresh();
}

// Disabled fields are read as well, so unticking a box still passes on the names and addresses
// under it. Text waiting in `secondary` is not included, and an empty zone name stays empty: the
// greyed placeholder is never read back.
CatalogSettings CatalogPanel::state() const {
    CatalogSettings c;
    c.publish = publish->isChecked();
    c.zoneName = ss(zoneName->text());
    for (int i = 0; i < secondaries->count(); ++i) c.secondaries.push_back(ss(secondaries->item(i)->text()));
    c.follow = follow->isChecked();
    c.primaryAddress = ss(primary->text());
    c.followZoneName = ss(followZone->text());
    return c;
}

void CatalogPanel::refresh() {
    const std::string& key = ws_.maindata.tobelname;
    // With no server loaded there is nothing to look up, so the controls are filled from a default
    // CatalogSettings.
    const CatalogSettings c = key.empty() ? CatalogSettings{} : LoadBind9Settings(ws_, key).catalog;
    // Setting the boxes would otherwise fire toggled() and run showEnabled() on half-filled
    // controls; the call at the end does it once for the final contents.
    const QSignalBlocker b1(publish), b2(follow);
    publish->setChecked(c.publish);
    zoneName->setText(qs(c.zoneName));
    // The name used when none is typed.
    zoneName->setPlaceholderText(key.empty() ? QString() : qs(PublishedCatalogName(CatalogSettings{}, key)));
    secondaries->clear();
    for (const auto& a : c.secondaries) secondaries->addItem(qs(a));
    secondary->clear();
    follow->setChecked(c.follow);
    primary->setText(qs(c.primaryAddress));
    followZone->setText(qs(c.followZoneName));
    // The default name is worked out from empty settings and the server's key, so it shows what an
    // empty field leads to, whatever name is stored.
    followZone->setPlaceholderText(key.empty() ? QString() : qs(FollowedCatalogName(CatalogSettings{}, key)));
    showEnabled();
}

void CatalogPanel::showEnabled() {
    const bool server = !ws_.maindata.tobelname.empty() && ws_.main.serverCommandsEnabled;
    const bool pub = publish->isChecked();
    publish->setEnabled(server);
    follow->setEnabled(server);
    // The casts give the braced list one element type, which the loop needs to deduce it from
    // different widget classes.
    for (QWidget* w : {static_cast<QWidget*>(zoneName), static_cast<QWidget*>(secondaries),
                       static_cast<QWidget*>(secondary), static_cast<QWidget*>(addsecondary)})
        w->setEnabled(server && pub);
    delsecondary->setEnabled(server && pub && !secondaries->selectedItems().isEmpty());
    primary->setEnabled(server && follow->isChecked());
    followZone->setEnabled(server && follow->isChecked());
    // Editing stays possible during a long run; only storing has to wait until ws_.busy is
    // cleared.
    apply->setEnabled(server && !ws_.busy);
}

// Serves both "Add" and Return. A refused address stays in the edit, selected for retyping, while
// an accepted one empties it; applyClick() relies on that difference.
void CatalogPanel::addsecondaryClick() {
    const std::string typed = ss(secondary->text());
    auto peer = ParseCatalogPeer(typed);
    if (!peer) {
        ws_.prompter.message("\"" + typed +
                                 "\" is not an address (write it as 192.0.2.7, or 192.0.2.7 port 5301 for another "
                                 "port).",
                             "Attention!");
        secondary->setFocus();
        secondary->selectAll();
        return;
    }
    const QString text = qs(CatalogPeerText(*peer));
    // The comparison uses the text CatalogPeerText() builds from the parsed address, not what was
    // typed, so two spellings that give the same text are listed once. A duplicate is dropped
    // silently and the edit is still cleared.
    if (secondaries->findItems(text, Qt::MatchExactly).isEmpty()) secondaries->addItem(text);
    secondary->clear();
    showEnabled();
}

void CatalogPanel::delsecondaryClick() {
    // Deleting an item also takes it out of the widget. selectedItems() returned a separate list
    // of pointers, so the loop is not disturbed by that.
    for (QListWidgetItem* item : secondaries->selectedItems()) delete item;
    showEnabled();
}

void CatalogPanel::applyClick() {
    if (ws_.maindata.tobelname.empty()) return;
    // An address typed but not yet added is meant to be listed.
    if (publish->isChecked() && !secondary->text().trimmed().isEmpty()) {
        addsecondaryClick();
        // Text left in the edit means the address was refused and the user has been told, so
        // nothing is stored.
        if (!secondary->text().isEmpty()) return;
    }
    // When storing fails, the controls keep the user's entries and changed() is not emitted. On
    // success the reload comes first, so receivers of changed() find the panel showing the stored
    // settings.
    if (StoreCatalogSettings(ws_, ws_.maindata.tobelname, state())) {
        refresh();
        emit changed();
    }
}

// Reloads at every show, so edits not yet applied do not survive hiding the group and showing it
// again.
void CatalogPanel::showEvent(QShowEvent* e) {
    QGroupBox::showEvent(e);
    refresh();
}

}  // namespace vardolin::ui
