/*
 * Edits one start-of-authority value at a time, although the window holds an input line for each.
 * writeFields moves the workspace state into the widgets and picks the visible line, and
 * readFields moves the texts back before a save. The state's `visible` flag decides whether the
 * window closes after saving.
 */
#include "zones/ui/primsoa.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/ui/qtprompter.h"
#include "zones/soa.h"

namespace vardolin::ui {

Tsourceofauthority::Tsourceofauthority(Workspace& ws, QWidget* parent)
    : EditorFrame(ws, "sourceofauthority", "Start of Authority", "Start of Authority", parent) {
    textdisp = new QLabel(this);
    textdisp->setObjectName("textdisp");
    body_->addWidget(textdisp);

    // Makes an input line that is never shown by this class; it carries a value between
    // writeFields and readFields.
    auto hidden = [&](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(true);
        e->hide();
        return e;
    };
    soa = hidden("soa");
    source2 = hidden("source2");

    // The six edits share one place; only the one being edited is shown.
    auto* place = new QGridLayout;
    auto edit = [&](const char* name, const char* hint) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMinimumWidth(300);
        e->setToolTip(hint);
        e->setStatusTip(hint);
        e->hide();
        place->addWidget(e, 0, 0);
        return e;
    };
    user = edit("user", "Enter the E-Mail address of the DNS Server Administrator");
    serial = edit("serial",
                  "The serial number must be incremented each time you make a change so that secondary servers "
                  "know of the update.");
    refresh = edit("refresh", "Refresh tells the secondary how often to update it's files.");
    retry = edit("retry", "How often secondary should try to connect to primary if refresh fails.");
    expire = edit("expire", "If secondary cannot connect to primary for 'expire' seconds, secondary expires its data.");
    minimum = edit("minimum", "The amount of time that other servers should be allowed to cache data for this domain.");
    body_->addLayout(place);

    addButtons("BitBtn1", false);
    BitBtn1 = saveButton;
    connect(BitBtn1, &QPushButton::clicked, this, &Tsourceofauthority::BitBtn1Click);
}

// Fills all eight lines, then shows the one whose name equals shownEdit. With "Serial", only
// `serial` is visible and focused; a name not in the table hides all six.
void Tsourceofauthority::writeFields() {
    const auto& f = ws_.sourceofauthority;
    textdisp->setText(qs(f.textdisp));
    const std::pair<QLineEdit*, const std::string*> texts[] = {
        {soa, &f.soa},         {source2, &f.source2}, {user, &f.user},     {serial, &f.serial},
        {refresh, &f.refresh}, {retry, &f.retry},     {expire, &f.expire}, {minimum, &f.minimum}};
    for (const auto& [e, t] : texts) e->setText(qs(*t));
    const std::pair<QLineEdit*, const char*> shown[] = {{user, "User"},   {serial, "Serial"}, {refresh, "Refresh"},
                                                        {retry, "Retry"}, {expire, "Expire"}, {minimum, "Minimum"}};
    for (const auto& [e, name] : shown) {
        e->setVisible(f.shownEdit == name);
        // The window may not be showing yet; Qt then gives the line the focus once the window
        // becomes active.
        if (f.shownEdit == name) e->setFocus();
    }
}

// Reads the hidden lines too. They still hold what writeFields put there, so the values not being
// edited go back as they came.
void Tsourceofauthority::readFields() {
    auto& f = ws_.sourceofauthority;
    const std::pair<QLineEdit*, std::string*> texts[] = {{soa, &f.soa},       {source2, &f.source2}, {user, &f.user},
                                                         {serial, &f.serial}, {refresh, &f.refresh}, {retry, &f.retry},
                                                         {expire, &f.expire}, {minimum, &f.minimum}};
    for (const auto& [e, t] : texts) *t = ss(e->text());
}

void Tsourceofauthority::showEditor() {
    // Filled before the window is presented, so it does not appear with the previous value's line.
    writeFields();
    present();
}

void Tsourceofauthority::BitBtn1Click() {
    // SoaEditorSave gets only the workspace, so the typed text must be there first.
    readFields();
    if (SoaEditorSave(ws_)) emit changed();
    if (!ws_.sourceofauthority.visible) accept();
    else writeFields();
}

void Tsourceofauthority::closedByUser() { SoaEditorClose(ws_); }

// QDialog::accept ends in this method too. The lines are rewritten after the base class has
// finished, so they follow the state as closing left it, not the text last typed.
void Tsourceofauthority::done(int r) {
    EditorFrame::done(r);
    writeFields();
}

bool Tsourceofauthority::editing() const { return ws_.sourceofauthority.visible; }

}  // namespace vardolin::ui
