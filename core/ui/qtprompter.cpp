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
    return QMessageBox::NoButton;
}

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
    return QMessageBox::NoIcon;
}

// A window that stays above the others without holding the input: the
// progress windows.
bool floatsAbove(const QWidget* w) {
    return w->isWindow() && (w->windowFlags() & Qt::WindowStaysOnTopHint) && !w->isModal();
}

// While a question, message or picker of ours is open, nothing of ours floats
// above it: the floating progress windows step aside until it is answered, and
// the question belongs to the window the user is working in (the open modal
// window, else the active one, else the main window), so that it comes out on
// top of that window too.
class QuestionScope {
public:
    QuestionScope(QWidget* mainWindow, QWidget* asking = nullptr) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == asking || !w->isVisible() || !floatsAbove(w)) continue;
            w->hide();
            hidden_.emplace_back(w);
        }
        auto usable = [asking](QWidget* w) { return w && w != asking && w->isVisible() && !floatsAbove(w); };
        QWidget* modal = QApplication::activeModalWidget();
        QWidget* active = QApplication::activeWindow();
        owner_ = usable(modal) ? modal : usable(active) ? active->window() : mainWindow;
        if (asking && owner_ && asking->parentWidget() == nullptr) {
            asking->setParent(owner_, asking->windowFlags());
            reparented_ = asking;
        }
    }
    ~QuestionScope() {
        if (reparented_) reparented_->setParent(nullptr, reparented_->windowFlags());
        for (const QPointer<QWidget>& w : hidden_)
            if (w && w->isHidden()) {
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

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
std::string ss(const QString& text) { return text.toStdString(); }

void centerOnScreen(QWidget* w) {
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    QSize size = w->frameGeometry().size();
    if (!w->isVisible()) size = w->sizeHint().expandedTo(w->size());
    w->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void showInFront(QWidget* w) {
    if (!w->isVisible()) {
        w->adjustSize();
        centerOnScreen(w);
    }
    w->show();
    w->raise();
    w->activateWindow();
}

void setHelpTopic(QWidget* w, int topic) { w->setProperty(kHelpTopic, topic); }

int helpTopicOf(const QWidget* w) {
    for (; w; w = w->parentWidget()) {
        QVariant v = w->property(kHelpTopic);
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
    Cancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Save);
    buttons->addWidget(Cancel);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(question);
    layout->addWidget(displayagain);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    connect(Save, &QPushButton::clicked, this, &Tdialog::SaveClick);
    connect(Cancel, &QPushButton::clicked, this, &Tdialog::CancelClick);
}

void Tdialog::SaveClick() {
    result = "OK";
    accept();
}

void Tdialog::CancelClick() {
    result = "CANCEL";
    reject();
}

void Tdialog::ask(const QString& message, bool offerSuppress) {
    result.clear();
    question->setText(message);
    // Width fixed each time; the height follows the wrapped text so that no
    // line is cut off.
    question->setFixedWidth(275);
    question->setFixedHeight(question->heightForWidth(275));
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
    setFixedSize(sizeHint());
}

void Tprogbar::showAt(int position) {
    ProgressBar1->setValue(position);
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
    connect(hostaddrs, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

Prompter::ListPick Tpickform::pick(const QString& caption, const QString& label,
                                   const std::vector<std::string>& items) {
    setWindowTitle(caption);
    Label1->setText(label);
    hostaddrs->clear();
    for (const std::string& item : items) hostaddrs->addItem(qs(item));
    hostaddrs->setCurrentRow(-1);
    hostaddrs->clearSelection();
    adjustSize();
    centerOnScreen(this);
    Prompter::ListPick r;
    if (exec() == QDialog::Accepted) {
        r.select = true;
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

void Treversequest::closeEvent(QCloseEvent* e) { e->ignore(); }

std::optional<int> Treversequest::askFor(std::string_view address, const std::vector<std::string>& names) {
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
    if (overridden) QApplication::setOverrideCursor(Qt::ArrowCursor);
    exec();
    if (overridden) QApplication::restoreOverrideCursor();

    const auto selected = revcheck->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    return revcheck->row(selected.front());
}

// ---------------------------------------------------------------------------
// The port

QtPrompter::QtPrompter() { makeWindows(); }

QtPrompter::~QtPrompter() {
    if (busy_) QApplication::restoreOverrideCursor();
    delete dialog_;
    delete progbar_;
    delete email_;
    delete dbrequire_;
    delete pick_;
    delete reverse_;
}

void QtPrompter::makeWindows() {
    dialog_ = new Tdialog;
    progbar_ = new Tprogbar;
    email_ = new Temaildialogform;
    dbrequire_ = new Tdbrequireform;
    pick_ = new Tpickform;
    reverse_ = new Treversequest;
}

void QtPrompter::setParentWindow(QWidget* w) { parent_ = w; }

Button QtPrompter::box(int icon, const QString& title, std::string_view text, const std::vector<Button>& buttons) {
    QuestionScope scope(parent_);
    QMessageBox mb(QMessageBox::Icon(icon), title, qs(text), QMessageBox::NoButton, scope.owner());
    QMessageBox::StandardButtons set;
    for (Button b : buttons) set |= standardButton(b);
    if (!set) set = QMessageBox::Ok;
    mb.setStandardButtons(set);
    if (!buttons.empty()) mb.setDefaultButton(standardButton(buttons.front()));
    mb.exec();
    QAbstractButton* clicked = mb.clickedButton();
    if (!clicked) return Button::None;
    return fromStandard(mb.standardButton(clicked));
}

void QtPrompter::message(std::string_view text, std::string_view title) {
    if (!onWindowThread()) return callOnWindowThread([&] { return message(text, title); });
    box(iconForTitle(title), qs(title), text, {Button::OK});
}

Button QtPrompter::ask(DialogKind kind, std::string_view text, const std::vector<Button>& buttons) {
    if (!onWindowThread()) return callOnWindowThread([&] { return ask(kind, text, buttons); });
    return box(iconForKind(kind), qs(dialogTitle(kind)), text, buttons);
}

Button QtPrompter::messageButtons(std::string_view text, std::string_view title, const std::vector<Button>& buttons) {
    if (!onWindowThread()) return callOnWindowThread([&] { return messageButtons(text, title, buttons); });
    return box(iconForTitle(title), qs(title), text, buttons);
}

Prompter::QuestionAnswer QtPrompter::question(std::string_view text, bool offerSuppress) {
    if (!onWindowThread()) return callOnWindowThread([&] { return question(text, offerSuppress); });
    QuestionScope scope(parent_, dialog_);
    dialog_->ask(qs(text), offerSuppress);
    return {dialog_->result, offerSuppress && dialog_->displayagain->isChecked()};
}

std::optional<std::string> QtPrompter::browseFolder(std::string_view title) {
    if (!onWindowThread()) return callOnWindowThread([&] { return browseFolder(title); });
    QString dir;
    {
        QuestionScope scope(parent_);
        dir = QFileDialog::getExistingDirectory(scope.owner(), qs(title));
    }
    if (dir.isEmpty()) return std::nullopt;
    std::filesystem::path host = dir.toStdString();
    if (drives_) return drives_->toPathText(host);
    return host.string();
}

std::optional<std::string> QtPrompter::askAdminEmail() {
    if (!onWindowThread()) return callOnWindowThread([&] { return askAdminEmail(); });
    QuestionScope scope(parent_, email_);
    centerOnScreen(email_);
    email_->email->setFocus();
    if (email_->exec() != QDialog::Accepted) return std::nullopt;
    return ss(email_->email->text());
}

std::string QtPrompter::askServerDomain(std::string_view computerName) {
    if (!onWindowThread()) return callOnWindowThread([&] { return askServerDomain(computerName); });
    QuestionScope scope(parent_, dbrequire_);
    return ss(dbrequire_->askFor(qs(computerName)));
}

Prompter::ListPick QtPrompter::pickFromList(std::string_view caption, std::string_view label,
                                            const std::vector<std::string>& items) {
    if (!onWindowThread()) return callOnWindowThread([&] { return pickFromList(caption, label, items); });
    QuestionScope scope(parent_, pick_);
    return pick_->pick(qs(caption), qs(label), items);
}

void QtPrompter::showProgress(int position) {
    // During long work the progress shows in its own window.
    if (LongWork* run = LongWork::active()) return run->setPercent(position);
    if (!onWindowThread()) return callOnWindowThread([&] { return showProgress(position); });
    progbar_->showAt(position);
    // Let the window appear and repaint; the user's input waits.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtPrompter::setProgressCaption(std::string_view caption) {
    if (LongWork* run = LongWork::active()) return run->setCaption(caption);
    if (!onWindowThread()) return callOnWindowThread([&] { return setProgressCaption(caption); });
    progbar_->setWindowTitle(qs(caption));
}

void QtPrompter::hideProgress() {
    if (LongWork::active()) return;
    if (!onWindowThread()) return callOnWindowThread([&] { return hideProgress(); });
    progbar_->hide();
}

bool QtPrompter::progressVisible() const {
    if (LongWork::active()) return true;
    if (!onWindowThread()) return callOnWindowThread([&] { return progressVisible(); });
    return progbar_->isVisible();
}

void QtPrompter::showMapProcess(const MapProcess& state) {
    if (LongWork* run = LongWork::active()) {
        run->setCaption(state.label1);
        run->setStep(state.processing.empty() ? state.stage : state.stage + " " + state.processing);
        return run->setPercent(state.position);
    }
    if (!onWindowThread()) return callOnWindowThread([&] { return showMapProcess(state); });
    if (mapProcess_) mapProcess_->showState(state);
}

void QtPrompter::hideMapProcess() {
    if (LongWork::active()) return;
    if (!onWindowThread()) return callOnWindowThread([&] { return hideMapProcess(); });
    if (mapProcess_) mapProcess_->hideWindow();
}

std::optional<int> QtPrompter::askReverseHostname(std::string_view address, const std::vector<std::string>& names) {
    if (!onWindowThread()) return callOnWindowThread([&] { return askReverseHostname(address, names); });
    QuestionScope scope(parent_, reverse_);
    return reverse_->askFor(address, names);
}

std::optional<std::string> QtPrompter::askDriveMapping(std::string_view localLetter) {
    if (!onWindowThread()) return callOnWindowThread([&] { return askDriveMapping(localLetter); });
    QuestionScope scope(parent_);
    if (driveMapping_) return driveMapping_(localLetter);
    QStringList letters;
    for (char c = 'A'; c <= 'Z'; ++c) letters << QString(QChar(c));
    bool ok = false;
    QString text = QInputDialog::getItem(
        scope.owner(), "Network Drive Mapping",
        "Vardolin needs to know the remote drive letter for the following mapped drive: " + qs(localLetter), letters,
        -1, true, &ok);
    if (!ok) return std::nullopt;
    return ss(text);
}

std::optional<std::string> QtPrompter::askWindowsDirectory(std::string_view text) {
    if (!onWindowThread()) return callOnWindowThread([&] { return askWindowsDirectory(text); });
    QuestionScope scope(parent_);
    if (windowsDirectory_) return windowsDirectory_(text);
    bool ok = false;
    QString answer =
        QInputDialog::getText(scope.owner(), "Specify Your Windows Dir.", qs(text), QLineEdit::Normal, {}, &ok);
    if (!ok) return std::nullopt;
    return ss(answer);
}

std::optional<std::string> QtPrompter::inputBox(std::string_view title, std::string_view prompt,
                                                std::string_view initial) {
    if (!onWindowThread()) return callOnWindowThread([&] { return inputBox(title, prompt, initial); });
    QuestionScope scope(parent_);
    bool ok = false;
    QString answer = QInputDialog::getText(scope.owner(), qs(title), qs(prompt), QLineEdit::Normal, qs(initial), &ok);
    if (!ok) return std::nullopt;
    return ss(answer);
}

void QtPrompter::setStatus(std::string_view text) {
    if (!onWindowThread()) return callOnWindowThread([&] { return setStatus(text); });
    if (status_) status_(text);
}

void QtPrompter::setBusy(bool busy) {
    if (!onWindowThread()) return callOnWindowThread([&] { return setBusy(busy); });
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

void QtPrompter::pump() {
    // Work off the windows' thread leaves them running by themselves.
    if (!onWindowThread()) return;
    QCoreApplication::processEvents();
}

}  // namespace vardolin::ui
