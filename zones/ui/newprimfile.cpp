/*
 * Puts the new-zone dialog on screen and joins the windows of zone creation into one command
 * object. The dialog's slots hand the workspace and the dialog's state struct to the logic
 * functions and then call showState, so the logic decides whether the dialog stays open. A notice
 * that a zone awaits the wizard first brings the dialog in line with its state and then shows the
 * wizard. What the dialog and the wizard report ends in the single `changed` signal of
 * PrimaryZoneCommands.
 */
#include "zones/ui/newprimfile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/longwork.h"
#include "core/ui/qtprompter.h"
#include "zones/notifications.h"
#include "zones/ui/fastsrc.h"
#include "zones/ui/toplevel.h"
#include "zones/ui/wizprimzone.h"

namespace vardolin::ui {

// ---------------------------------------------------------------- the dialog

Tcreatenewprim::Tcreatenewprim(Workspace& ws, vardolin::TcreatenewprimFields& state, QWidget* parent)
    // Above the main window, not above every window: the refusals must come
    // out on top of it.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      ws_(ws),
      state_(state) {
    setObjectName("createnewprim");
    setWindowTitle(qs(kCaption));

    Label1 = new QLabel(qs(kPrompt), this);
    Label1->setObjectName("Label1");
    Label2 = new QLabel(qs(kExample), this);
    Label2->setObjectName("Label2");
    newname = new QLineEdit(this);
    newname->setObjectName("newname");
    newname->setMinimumWidth(320);
    newname->setToolTip(qs(kHint));
    newname->setStatusTip(qs(kHint));
    Label1->setBuddy(newname);

    OKBtn = new QPushButton("Start Wizard", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    // Push buttons in a dialog are auto-default, so a focused Cancel would take over as the
    // default button; turned off, OKBtn keeps that role.
    CancelBtn->setAutoDefault(false);
    for (QPushButton* b : {OKBtn, CancelBtn}) b->setMinimumWidth(95);

    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(OKBtn);
    row->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(Label1);
    layout->addWidget(newname);
    layout->addWidget(Label2);
    layout->addSpacing(6);
    layout->addLayout(row);

    connect(OKBtn, &QPushButton::clicked, this, &Tcreatenewprim::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &Tcreatenewprim::CancelBtnClick);
}

// Copies state_ to the window, never the other way. It hides with hide(), which does not pass
// through reject(), so the cancel logic is not run a second time.
void Tcreatenewprim::showState() {
    // setText moves the cursor and clears the undo history even for the same text, so it is
    // skipped when nothing differs.
    if (newname->text() != qs(state_.newname)) newname->setText(qs(state_.newname));
    if (!state_.visible) {
        hide();
        return;
    }
    showInFront(this);
    newname->setFocus();
}

void Tcreatenewprim::createprimwizClick() {
    vardolin::createprimwizClick(ws_, state_);
    showState();
}

void Tcreatenewprim::OKBtnClick() {
    // The logic sees only state_, so the typed name must be stored before the call.
    state_.newname = ss(newname->text());
    vardolin::CreatePrimaryZone(ws_, state_);
    showState();
    emit changed();
}

void Tcreatenewprim::CancelBtnClick() {
    vardolin::CancelBtnClick(ws_, state_);
    showState();
}

// ---------------------------------------------------------------- the commands

PrimaryZoneCommands::PrimaryZoneCommands(Workspace& ws, QWidget* mainWindow)
    : QObject(mainWindow), ws_(ws), mainWindow_(mainWindow) {
    setObjectName("PrimaryZoneCommands");
    createnewprim = new Tcreatenewprim(ws_, createState, mainWindow);
    // The wizard takes a reference to the new-zone dialog, so that dialog has to be made first.
    primarywiz = new Tprimarywiz(ws_, wizState, *createnewprim, mainWindow);
    tldform = new Ttldform(ws_, mainWindow);

    zoneAwaitsWizard_ = ws_.notifications<ZoneNotifications>().zoneAwaitsWizard.subscribe(
        [this](const std::string& zone) {
            // "Start Wizard" has hidden its dialog before the wizard comes.
            createnewprim->showState();
            primarywiz->showWizard(zone);
        },
        runOnWindowThread);

    connect(createnewprim, &Tcreatenewprim::changed, this, &PrimaryZoneCommands::changed);
    connect(primarywiz, &Tprimarywiz::left, this, &PrimaryZoneCommands::changed);
}

PrimaryZoneCommands::~PrimaryZoneCommands() {
    // The handler uses createnewprim and primarywiz, so the subscription is dropped before either
    // is deleted.
    zoneAwaitsWizard_.reset();
    // The wizard goes with this object: the logic no longer sees it showing.
    if (wizState.visible) ws_.notifications<ZoneNotifications>().wizardShowing = false;
    // The windows work on this object's state: they go with it.
    delete primarywiz;
    // Deleted after the wizard, which was given a reference to it.
    delete createnewprim;
    delete tldform;
}

void PrimaryZoneCommands::createprimwizClick() { createnewprim->createprimwizClick(); }

void PrimaryZoneCommands::deleteprimClick() {
    vardolin::deleteprimClick(ws_);
    emit changed();
}

void PrimaryZoneCommands::fastaddbtnClick() {
    // The ui:: prefix is needed: the bare name would resolve to this member. `changed` goes out
    // only if the call returns true.
    if (ui::fastaddbtnClick(ws_, mainWindow_)) emit changed();
}

void PrimaryZoneCommands::ModifyTLD1Click() { tldform->ModifyTLD1Click(); }

PrimaryZoneCommands* installLifecycleCommands(Workspace& ws, QWidget* mainWindow) {
    return new PrimaryZoneCommands(ws, mainWindow);
}

}  // namespace vardolin::ui
