/*
 * Turns the program's prompt requests into Qt windows and hands the user's answers back to the
 * caller. The port builds its own dialogs once, without parents, and reuses them, so their methods
 * reset old state before a new question. A call from another thread is passed to the windows'
 * thread first. There a QuestionScope hides the floating progress windows, finds an owner and, for
 * one of the port's own dialogs, lends it that owner while exec runs. Text and list requests are
 * routed by dialog name, and progress goes to an active LongWork before anything else.
 */
#include "core/ui/qtprompter.h"

#include "core/ui/longwork.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace vardolin::ui {

namespace {

// Name of the dynamic property through which setHelpTopic and helpTopicOf share the number; both
// must use the same key.
constexpr char kHelpTopic[] = "helpTopic";

// Dialog border without title-bar buttons.
constexpr Qt::WindowFlags kNoButtons = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

QMessageBox::StandardButton standardButton(Button b) {
    switch (b) {
        case Button::OK: return QMessageBox::Ok;
        case Button::Cancel: return QMessageBox::Cancel;
        case Button::Yes: return QMessageBox::Yes;
        case Button::No: return QMessageBox::No;
        case Button::Abort: return QMessageBox::Abort;
        case Button::None: break;
    }
    // Button::None ends here as NoButton, which adds nothing to a button set; showMessage relies
    // on that when it checks for an empty set.
    return QMessageBox::NoButton;
}

// Reverse of standardButton. A standard button without a counterpart in Button becomes None.
Button fromStandard(int sb) {
    switch (sb) {
        case QMessageBox::Ok: return Button::OK;
        case QMessageBox::Cancel: return Button::Cancel;
        case QMessageBox::Yes: return Button::Yes;
        case QMessageBox::No: return Button::No;
        case QMessageBox::Abort: return Button::Abort;
        default: return Button::None;
    }
}

// The icon a short message title suggests.
QMessageBox::Icon iconForTitle(std::string_view title) {
    std::string_view t = title;
    // The prefixes are matched with upper and lower case as written, so "Error reading file" gives
    // the critical icon and "error" the warning. substr from 0 shortens itself to the text, so
    // short or empty titles are fine and fall through to the warning.
    if (t.substr(0, 5) == "Error") return QMessageBox::Critical;
    if (t.substr(0, 8) == "Question") return QMessageBox::Question;
    if (t.substr(0, 4) == "Sent") return QMessageBox::Information;
    return QMessageBox::Warning;
}

QMessageBox::Icon iconForKind(DialogKind kind) {
    switch (kind) {
        case DialogKind::Information: return QMessageBox::Information;
        case DialogKind::Warning: return QMessageBox::Warning;
        case DialogKind::Error: return QMessageBox::Critical;
        case DialogKind::Confirmation: return QMessageBox::Question;
    }
    // Reached only by a value outside the enumerators handled above.
    return QMessageBox::NoIcon;
}

// A window that stays above the others without holding the input: the
// progress windows.
bool floatsAbove(const QWidget* w) {
    // The modality test matters: the server domain dialog also stays on top, but it is modal and
    // so does not count as a floating window.
    return w->isWindow() && (w->windowFlags() & Qt::WindowStaysOnTopHint) && !w->isModal();
}

// While a question, message or picker of ours is open, nothing of ours floats
// above it: the floating progress windows step aside until it is answered, and
// the question belongs to the window the user is working in (the open modal
// window, else the active one, else the main window), so that it comes out on
// top of that window too.
class QuestionScope {
public:
    // `asking` is the port's own dialog about to be shown, or null when the box is created for
    // this one question. It is left out both of the windows to hide and of the possible owners,
    // since a window cannot own itself.
    QuestionScope(QWidget* mainWindow, QWidget* asking = nullptr) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == asking || !w->isVisible() || !floatsAbove(w)) continue;
            w->hide();
            // Only windows hidden here are remembered, so the destructor does not bring up one
            // that was already hidden before the question.
            hidden_.emplace_back(w);
        }
        auto usable = [asking](QWidget* w) { return w && w != asking && w->isVisible() && !floatsAbove(w); };
        QWidget* modal = QApplication::activeModalWidget();
        QWidget* active = QApplication::activeWindow();
        // With a visible modal dialog open over the main window, the dialog becomes the owner;
        // with none, the active window does. The result may be null when no main window has been
        // set.
        owner_ = usable(modal) ? modal : usable(active) ? active->window() : mainWindow;
        if (asking && owner_ && asking->parentWidget() == nullptr) {
            // The flags are passed again because setParent without them clears the window type,
            // and the dialog would turn into a child drawn inside its owner.
            asking->setParent(owner_, asking->windowFlags());
            reparented_ = asking;
        }
    }
    ~QuestionScope() {
        // Takes the dialog back from its owner, because Qt deletes children with their parent and
        // the port goes on using this dialog. The QPointer is null if the dialog was destroyed
        // while the question was open.
        if (reparented_) reparented_->setParent(nullptr, reparented_->windowFlags());
        for (const QPointer<QWidget>& w : hidden_)
            if (w && w->isHidden()) {
                // Shown without activation, so that a returning progress window does not take the
                // keyboard focus from the window the user goes back to.
                w->setAttribute(Qt::WA_ShowWithoutActivating);
                w->show();
                w->raise();
            }
    }
    QuestionScope(const QuestionScope&) = delete;
    QuestionScope& operator=(const QuestionScope&) = delete;

    QWidget* owner() const { return owner_; }

private:
    std::vector<QPointer<QWidget>> hidden_;
    QWidget* owner_ = nullptr;
    QPointer<QWidget> reparented_;
};

}  // namespace

// The length is passed along, so the view need not end in a zero byte. Bytes are read as UTF-8,
// and ss writes UTF-8 again.
QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
std::string ss(const QString& text) { return text.toStdString(); }

void centerOnScreen(QWidget* w) {
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    QSize size = w->frameGeometry().size();
    // A window not yet shown has no settled frame size, so the larger of its size hint and its
    // current size is used in each direction.
    if (!w->isVisible()) size = w->sizeHint().expandedTo(w->size());
    // On an area of 1920 by 1040 starting at 0,0 the centre is 959,519; a window of 400 by 200 is
    // then moved to 759,419.
    w->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void showInFront(QWidget* w) {
    // A window already on screen keeps its size and the place the user gave it; it is only raised
    // and activated.
    if (!w->isVisible()) {
        w->adjustSize();
        centerOnScreen(w);
    }
    w->show();
    w->raise();
    w->activateWindow();
}

void setHelpTopic(QWidget* w, int topic) { w->setProperty(kHelpTopic, topic); }

// Climbs from the widget through its parents, and parentWidget also crosses from a dialog to the
// window owning it. A dialog without a topic therefore falls back to its owner's while a question
// is open.
int helpTopicOf(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        QVariant v = w->property(kHelpTopic);
        // Zero or a negative number counts as no topic, so a child cannot use 0 to switch off the
        // topic of its parent.
        if (v.isValid() && v.toInt() > 0) return v.toInt();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Question dialog

Tdialog::Tdialog(QWidget* parent) : QDialog(parent, kNoButtons) {
    setObjectName("dialog");
    setWindowTitle("Question");
    setModal(true);

    question = new QLabel(this);
    question->setObjectName("question");
    question->setWordWrap(true);
    question->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    displayagain = new QCheckBox("Don't display errors of this kind in the future. ", this);
    displayagain->setObjectName("displayagain");

    Save = new QPushButton("OK", this);
    Save->setObjectName("Save");
    Save->setDefault(true);
    Save->setAutoDefault(true);
    Cancel = new QPushButton("Cancel", this);
    Cancel->setObjectName("Cancel");
    // Without auto-default Cancel does not take over as default button when it gets the focus;
    // Save keeps that role.
    Cancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Save);
    buttons->addWidget(Cancel);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    // Ties the dialog to its size hint, so it shrinks or grows with the question text and the
    // check box, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(question);
    layout->addWidget(displayagain);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    connect(Save, &QPushButton::clicked, this, &Tdialog::SaveClick);
    connect(Cancel, &QPushButton::clicked, this, &Tdialog::CancelClick);
}

void Tdialog::SaveClick() {
    // Stored before accept, since ask returns once the dialog closes and the caller then reads
    // this string. The member hides QDialog::result(), so inside this class the plain name means
    // the text.
    result = "OK";
    accept();
}

void Tdialog::CancelClick() {
    result = "CANCEL";
    reject();
}

void Tdialog::ask(const QString& message, bool offerSuppress) {
    // The dialog is reused, so the previous answer must go first; otherwise closing it another way
    // would report the old "OK" or "CANCEL".
    result.clear();
    question->setText(message);
    // Width fixed each time; the height follows the wrapped text so that no
    // line is cut off.
    question->setFixedWidth(275);
    // A word-wrapped label needs more height the narrower it is, so the height is computed for the
    // same 275 pixels just set as the width. Change both numbers together.
    question->setFixedHeight(question->heightForWidth(275));
    // Clears a tick left from an earlier question, so the suppression applies only when the user
    // chooses it this time.
    displayagain->setChecked(false);
    displayagain->setVisible(offerSuppress);
    adjustSize();
    centerOnScreen(this);
    Save->setFocus();
    exec();
}

void Tdialog::keyPressEvent(QKeyEvent* e) {
    // Escape is the cancel button; any other way of closing leaves no result.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // The base class would also close on Escape, but through reject alone, leaving `result`
        // empty instead of "CANCEL".
        CancelClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------------------
// Progress window

Tprogbar::Tprogbar(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("progbar");
    setWindowTitle("Progress...");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setMinimumWidth(260);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgressBar1);
    // Must follow the layout, because the size hint comes from the bar the layout holds.
    setFixedSize(sizeHint());
}

void Tprogbar::showAt(int position) {
    // QProgressBar ignores a value outside its range of 0 to 100, so the bar then keeps its last
    // position.
    ProgressBar1->setValue(position);
    // Centred only when it appears; later updates leave the window where the user has moved it.
    if (!isVisible()) {
        centerOnScreen(this);
        show();
    }
    raise();
}

// ---------------------------------------------------------------------------
// E-mail question

Temaildialogform::Temaildialogform(QWidget* parent) : QDialog(parent) {
    setObjectName("emaildialogform");
    setWindowTitle("Enter E-Mail Address");
    setModal(true);
    setHelpTopic(this, 1002);
    auto* label = new QLabel("Enter the e-mail address of the DNS Administrator", this);
    email = new QLineEdit(this);
    email->setObjectName("email");
    email->setMinimumWidth(300);
    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(label);
    layout->addWidget(email);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(Button1);
    row->addStretch(1);
    layout->addLayout(row);
    // Only this button accepts. Escape or closing the window rejects, which enterText reports as
    // no answer.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

// ---------------------------------------------------------------------------
// Server domain question

Tdbrequireform::Tdbrequireform(QWidget* parent) : QDialog(parent, kNoButtons | Qt::WindowStaysOnTopHint) {
    setObjectName("dbrequireform");
    setWindowTitle("Database Requirement Change");
    setModal(true);
    setHelpTopic(this, 1003);
    auto* label = new QLabel("Question : What is the domain name of server:", this);
    servname = new QLabel(this);
    servname->setObjectName("servname");
    QFont big = servname->font();
    big.setPointSizeF(big.pointSizeF() * 2);
    big.setBold(true);
    servname->setFont(big);
    servname->setAlignment(Qt::AlignCenter);
    serverdomain = new QLineEdit(this);
    serverdomain->setObjectName("serverdomain");
    serverdomain->setMinimumWidth(300);
    Button1 = new QPushButton("Save", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    auto* note = new QLabel("This dialog will only appear once for each server.", this);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(label);
    layout->addWidget(servname);
    layout->addWidget(serverdomain);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(Button1);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(note);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

QString Tdbrequireform::askFor(const QString& computerName) {
    // A repeated question for the same computer keeps the text to correct it.
    if (servname->text() != computerName) serverdomain->clear();
    servname->setText(computerName);
    adjustSize();
    centerOnScreen(this);
    serverdomain->setFocus();
    exec();
    // The code from exec is not needed, as the dialog is accepted through the button and reject
    // has no effect. The text may be empty, since Save does not check it.
    return serverdomain->text();
}

// ---------------------------------------------------------------------------
// Host pickers

Tpickform::Tpickform(QWidget* parent) : QDialog(parent) {
    setObjectName("selectnsform");
    setModal(true);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    hostaddrs = new QListWidget(this);
    hostaddrs->setObjectName("hostaddrs");
    hostaddrs->setSelectionMode(QAbstractItemView::SingleSelection);
    hostaddrs->setMinimumSize(320, 200);
    selectns = new QPushButton("Select", this);
    selectns->setObjectName("selectns");
    selectns->setDefault(true);
    cancelns = new QPushButton("Cancel", this);
    cancelns->setObjectName("cancelns");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(hostaddrs);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(selectns);
    row->addWidget(cancelns);
    layout->addLayout(row);
    connect(selectns, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelns, &QPushButton::clicked, this, &QDialog::reject);
    // A double click on an entry selects it and accepts at once, the same as "Select".
    connect(hostaddrs, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

Prompter::ListPick Tpickform::pick(const QString& caption, const QString& label, std::span<const std::string> items) {
    setWindowTitle(caption);
    Label1->setText(label);
    hostaddrs->clear();
    for (const std::string& item : items) hostaddrs->addItem(qs(item));
    // Starts with no current row and no selection, so accepting without a choice can be told apart
    // from choosing the first entry.
    hostaddrs->setCurrentRow(-1);
    hostaddrs->clearSelection();
    adjustSize();
    centerOnScreen(this);
    Prompter::ListPick r;
    if (exec() == QDialog::Accepted) {
        // `select` says that the dialog was accepted, `index` which row. With three items and the
        // second one selected the answer is true and 1; accepted with nothing selected it is true
        // and -1. After Cancel, r stays as constructed.
        r.select = true;
        // Reads the selection and not the current row, because a list can have a current row that
        // is not selected.
        const auto selected = hostaddrs->selectedItems();
        r.index = selected.isEmpty() ? -1 : hostaddrs->row(selected.front());
    }
    return r;
}

// ---------------------------------------------------------------------------
// Reverse host name choice

Treversequest::Treversequest(QWidget* parent) : QDialog(parent, kNoButtons) {
    setObjectName("reversequest");
    setWindowTitle(qs(kCaption));
    setModal(true);

    ipname = new QLabel(this);
    ipname->setObjectName("ipname");
    QFont bold = ipname->font();
    bold.setBold(true);
    ipname->setFont(bold);
    // Lets the user mark the address with the mouse and copy it.
    ipname->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Label1 = new QLabel(qs(kText1), this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label2 = new QLabel(qs(kText2), this);
    Label2->setObjectName("Label2");
    Label2->setWordWrap(true);

    revcheck = new QListWidget(this);
    revcheck->setObjectName("revcheck");
    revcheck->setSelectionMode(QAbstractItemView::SingleSelection);
    // The list takes the size its names need.
    revcheck->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    revcheck->setMinimumHeight(80);

    BitBtn1 = new QPushButton("OK", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn1->setMinimumWidth(90);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ipname);
    layout->addWidget(Label1);
    layout->addSpacing(4);
    layout->addWidget(Label2);
    layout->addWidget(revcheck, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(BitBtn1);
    row->addStretch(1);
    layout->addLayout(row);
    setMinimumWidth(440);

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

// Refuses close requests from the window system; together with the empty reject this leaves the OK
// button to end the question.
void Treversequest::closeEvent(QCloseEvent* e) { e->ignore(); }

std::optional<int> Treversequest::askFor(std::string_view address, std::span<const std::string> names) {
    ipname->setText(qs(address));
    revcheck->clear();
    for (const std::string& n : names) revcheck->addItem(qs(n));
    revcheck->setCurrentRow(-1, QItemSelectionModel::Clear);
    revcheck->clearSelection();
    adjustSize();
    centerOnScreen(this);

    // The normal cursor while the question is open; the run's hourglass again
    // once it is answered.
    const bool overridden = QApplication::overrideCursor() != nullptr;
    // Override cursors form a stack in Qt. The arrow is pushed only when a cursor was already set,
    // and the single restore below pops it, which uncovers the earlier one.
    if (overridden) QApplication::setOverrideCursor(Qt::ArrowCursor);
    exec();
    if (overridden) QApplication::restoreOverrideCursor();

    const auto selected = revcheck->selectedItems();
    // OK pressed with nothing selected; choose turns this into index -1.
    if (selected.isEmpty()) return std::nullopt;
    return revcheck->row(selected.front());
}

// ---------------------------------------------------------------------------
// The port

QtPrompter::QtPrompter() { makeWindows(); }

// Takes back the wait cursor if the port is still busy, because it is set for the whole
// application and would stay. The dialogs are deleted by hand since they have no parent outside a
// question.
QtPrompter::~QtPrompter() {
    if (busy_) QApplication::restoreOverrideCursor();
    delete dialog_;
    delete progbar_;
    delete email_;
    delete dbrequire_;
    delete pick_;
    delete reverse_;
}

// Creates widgets, so the QApplication must exist before the port is constructed.
void QtPrompter::makeWindows() {
    dialog_ = new Tdialog;
    progbar_ = new Tprogbar;
    email_ = new Temaildialogform;
    dbrequire_ = new Tdbrequireform;
    pick_ = new Tpickform;
    reverse_ = new Treversequest;
}

void QtPrompter::setParentWindow(QWidget* w) { parent_ = w; }

void QtPrompter::setTextDialog(std::string_view dialog, TextDialog show) {
    // Registering a name again replaces the earlier window.
    textDialogs_.insert_or_assign(std::string(dialog), std::move(show));
}

void QtPrompter::setListDialog(std::string_view dialog, ListDialog show) {
    listDialogs_.insert_or_assign(std::string(dialog), std::move(show));
}

void QtPrompter::setDriveMappingDialog(TextQuestion show) {
    // Adapts a callback that takes one text to the general table; this one receives the subject,
    // the Windows directory one the prompt.
    setTextDialog(kDriveMapping, [show = std::move(show)](const TextRequest& r) { return show(r.subject); });
}

void QtPrompter::setWindowsDirectoryDialog(TextQuestion show) {
    setTextDialog(kWindowsDirectory, [show = std::move(show)](const TextRequest& r) { return show(r.prompt); });
}

Button QtPrompter::showMessage(const Message& m) {
    // The request is captured by reference, which is sound only because the calling thread waits
    // until the call on the windows' thread has returned. The other methods hand over their
    // arguments the same way.
    if (!onWindowThread()) return callOnWindowThread([&] { return showMessage(m); });
    const QMessageBox::Icon icon = m.kind ? iconForKind(*m.kind) : iconForTitle(m.title);
    // An empty list means a single OK. This also keeps buttons.front() below valid.
    const std::vector<Button> buttons = m.buttons.empty() ? std::vector<Button>{Button::OK} : m.buttons;
    QuestionScope scope(parent_);
    QMessageBox mb(icon, qs(m.title), qs(m.text), QMessageBox::NoButton, scope.owner());
    QMessageBox::StandardButtons set;
    for (Button b : buttons) set |= standardButton(b);
    // A list holding nothing but Button::None gives an empty set, and the box still needs a button
    // to be answered.
    if (!set) set = QMessageBox::Ok;
    mb.setStandardButtons(set);
    mb.setDefaultButton(standardButton(buttons.front()));
    mb.exec();
    QAbstractButton* clicked = mb.clickedButton();
    // The box can end without a clicked button, which is reported as None.
    if (!clicked) return Button::None;
    return fromStandard(mb.standardButton(clicked));
}

Prompter::QuestionAnswer QtPrompter::question(std::string_view text, bool offerSuppress) {
    if (!onWindowThread()) return callOnWindowThread([&] { return question(text, offerSuppress); });
    QuestionScope scope(parent_, dialog_);
    dialog_->ask(qs(text), offerSuppress);
    // The tick counts only if the check box was offered.
    return {dialog_->result, offerSuppress && dialog_->displayagain->isChecked()};
}

std::optional<std::string> QtPrompter::browseFolder(std::string_view title) {
    if (!onWindowThread()) return callOnWindowThread([&] { return browseFolder(title); });
    QString dir;
    {
        // The inner block ends the scope as soon as the picker closes, so the progress windows are
        // back before the path is converted.
        QuestionScope scope(parent_);
        dir = QFileDialog::getExistingDirectory(scope.owner(), qs(title));
    }
    if (dir.isEmpty()) return std::nullopt;
    std::filesystem::path host = dir.toStdString();
    // With a drive table set the folder is returned in the table's path form, without one as the
    // host path.
    if (drives_) return drives_->toPathText(host);
    return host.string();
}

std::optional<std::string> QtPrompter::enterText(const TextRequest& r) {
    if (!onWindowThread()) return callOnWindowThread([&] { return enterText(r); });
    if (r.dialog == kAdminEmail) {
        QuestionScope scope(parent_, email_);
        centerOnScreen(email_);
        email_->email->setFocus();
        // Cancelling gives nullopt, whereas OK on an empty field gives an empty string; callers
        // can tell the two apart.
        if (email_->exec() != QDialog::Accepted) return std::nullopt;
        return ss(email_->email->text());
    }
    if (r.dialog == kServerDomain) {
        QuestionScope scope(parent_, dbrequire_);
        return ss(dbrequire_->askFor(qs(r.subject)));
    }
    QuestionScope scope(parent_);
    // A registered window answers for itself, and its result is returned unchanged. The scope
    // above stays alive until it has.
    if (auto shown = textDialogs_.find(r.dialog); shown != textDialogs_.end()) return shown->second(r);
    QString prompt = qs(r.prompt);
    // The prompt "Map drive" with the subject "F" reads "Map drive F"; without a subject no
    // trailing space is added.
    if (!r.subject.empty()) prompt += " " + qs(r.subject);
    bool ok = false;
    QString answer;
    if (r.dialog == kDriveMapping) {
        // The letter is chosen from the alphabet or typed.
        QStringList letters;
        for (char c = 'A'; c <= 'Z'; ++c) letters << QString(QChar(c));
        // The -1 starts with no letter chosen and `true` makes the field editable, so the answer
        // may be text that is not in the list.
        answer = QInputDialog::getItem(scope.owner(), qs(r.caption), prompt, letters, -1, true, &ok);
    } else {
        answer = QInputDialog::getText(scope.owner(), qs(r.caption), prompt, QLineEdit::Normal, qs(r.initial), &ok);
    }
    if (!ok) return std::nullopt;
    return ss(answer);
}

Prompter::ListPick QtPrompter::choose(const ListRequest& r) {
    if (!onWindowThread()) return callOnWindowThread([&] { return choose(r); });
    if (r.dialog == kReverseHostname) {
        QuestionScope scope(parent_, reverse_);
        const std::optional<int> chosen = reverse_->askFor(r.subject, r.items);
        // This question cannot be cancelled, so it always counts as selected; -1 tells that no
        // name was marked.
        return {true, chosen.value_or(-1)};
    }
    if (auto shown = listDialogs_.find(r.dialog); shown != listDialogs_.end()) {
        QuestionScope scope(parent_);
        return shown->second(r);
    }
    QuestionScope scope(parent_, pick_);
    return pick_->pick(qs(r.caption), qs(r.label), r.items);
}

void QtPrompter::progress(const Progress& change) {
    using Change = Progress::Change;
    const bool bar = change.window == Progress::Window::Bar;
    // During long work the progress shows in its own window.
    if (LongWork* run = LongWork::active()) {
        switch (change.change) {
            // The long work's window belongs to the run, so hiding a single progress display must
            // not close it.
            case Change::Hide: return;
            case Change::Caption:
                if (bar) run->setCaption(change.caption);
                return;
            case Change::Show:
                if (!bar) {
                    run->setCaption(change.caption);
                    std::string step(change.stage);
                    // The stage "Reading" and the item "host1" become the step "Reading host1". A
                    // bar update skips this and changes only the percentage.
                    if (!change.processing.empty()) step += " " + std::string(change.processing);
                    run->setStep(step);
                }
                return run->setPercent(change.position);
        }
        return;
    }
    if (!onWindowThread()) return callOnWindowThread([&] { return progress(change); });
    if (!bar) {
        // Without a processing window these updates are dropped. A caption change alone is ignored
        // for it too, as showState brings the caption with each update.
        if (!mapProcess_) return;
        if (change.change == Change::Hide) return mapProcess_->hideWindow();
        if (change.change == Change::Show)
            mapProcess_->showState({std::string(change.caption), std::string(change.stage),
                                    std::string(change.processing), change.position});
        return;
    }
    switch (change.change) {
        case Change::Show:
            progbar_->showAt(change.position);
            // Let the window appear and repaint; the user's input waits.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            break;
        // Show and Hide leave the title alone, so a caption stays until the next one replaces it.
        case Change::Caption: progbar_->setWindowTitle(qs(change.caption)); break;
        case Change::Hide: progbar_->hide(); break;
    }
}

bool QtPrompter::progressVisible() const {
    // Long work counts as visible progress whatever the bar is doing. Otherwise only the bar is
    // asked, not the processing window.
    if (LongWork::active()) return true;
    if (!onWindowThread()) return callOnWindowThread([&] { return progressVisible(); });
    return progbar_->isVisible();
}

void QtPrompter::setStatus(std::string_view text) {
    if (!onWindowThread()) return callOnWindowThread([&] { return setStatus(text); });
    // Without a sink the text is dropped. The sink gets a view, so it must copy the text if it
    // keeps it.
    if (status_) status_(text);
}

void QtPrompter::setBusy(bool busy) {
    if (!onWindowThread()) return callOnWindowThread([&] { return setBusy(busy); });
    // Pushes one cursor at most, however often busy is set: true, true, false ends with the normal
    // cursor. Without this test the second true would need a second false.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void QtPrompter::pump() {
    // Work off the windows' thread leaves them running by themselves.
    if (!onWindowThread()) return;
    // Pending events, the user's input included, are handled before this returns, so callers must
    // expect other handlers to have run and changed state meanwhile.
    QCoreApplication::processEvents();
}

}  // namespace vardolin::ui
