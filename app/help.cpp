/*
 * Finds the folder of HTML help pages and shows one page at a time in a single reused window. The
 * constructor settles the folder; showTopic then picks the page file, gives the window a suitable
 * owner and brings it to the front. eventFilter turns a plain F1 into a showTopic call, for the
 * objects it is installed on.
 */
#include "app/help.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "core/ui/qtprompter.h"
#include "platform/sysinfo.h"

#ifndef VARDOLIN_HELP_DIR
#define VARDOLIN_HELP_DIR ""
#endif

namespace vardolin::ui {

HelpSystem::HelpSystem(QObject* parent) : QObject(parent) { locatePages(QString()); }

// The window may already have gone with its owner; the QPointer is then null and the delete does
// nothing. browser_ is a plain pointer, valid only while window_ is set.
HelpSystem::~HelpSystem() { delete window_; }

QString HelpSystem::pageName(int topic) { return QString("topic%1.html").arg(topic); }

void HelpSystem::locatePages(const QString& preferred) {
    QStringList candidates;
    if (!preferred.isEmpty()) candidates << QDir(preferred).filePath("help");
    const QString exeDir = QString::fromStdString(platform::executableDir().string());
    candidates << QDir(exeDir).filePath("help") << QDir(exeDir).filePath("../share/vardolin/help")
               << QString(VARDOLIN_HELP_DIR);
    for (const QString& c : candidates) {
        // An empty candidate would resolve against the current directory, so it is skipped. The
        // first folder with the contents page wins.
        if (!c.isEmpty() && QFileInfo::exists(QDir(c).filePath(pageName(kHelpContents)))) {
            folder_ = QDir(c).absolutePath();
            return;
        }
    }
    folder_.clear();
}

QWidget* HelpSystem::window() const { return window_; }

void HelpSystem::showTopic(int topic) {
    QString file = QDir(folder_).filePath(pageName(topic));
    // With no topic1091.html, a request for 1091 becomes 1000, and shown_ records 1000.
    if (folder_.isEmpty() || !QFileInfo::exists(file)) {
        topic = kHelpContents;
        file = QDir(folder_).filePath(pageName(topic));
    }
    shown_ = topic;

    // A modal dialog blocks every other window but its own children, so the
    // help window belongs to the modal dialog while one is open.
    QWidget* owner = QApplication::activeModalWidget();
    if (!owner) owner = QApplication::activeWindow();
    // If the help window itself is active it cannot be its own parent, so it keeps the one it has.
    if (window_ && owner == window_) owner = window_->parentWidget();
    if (!window_) {
        window_ = new QWidget(owner, Qt::Window);
        window_->setObjectName("helpwindow");
        window_->setWindowTitle("Vardolin Help");
        browser_ = new QTextBrowser(window_);
        browser_->setObjectName("helpbrowser");
        browser_->setOpenExternalLinks(true);
        auto* layout = new QVBoxLayout(window_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser_);
        window_->resize(620, 520);
    } else if (window_->parentWidget() != owner) {
        const bool wasVisible = window_->isVisible();
        // Changing the parent resets the window flags and hides the widget, so Qt::Window is
        // passed again and the code below centres and shows it anew.
        window_->setParent(owner, Qt::Window);
        if (wasVisible) window_->hide();
    }
    if (!folder_.isEmpty()) browser_->setSearchPaths({folder_});
    if (QFileInfo::exists(file)) browser_->setSource(QUrl::fromLocalFile(file));
    else browser_->setHtml("<h1>Vardolin Help</h1><p>The help pages could not be found.</p>");
    if (!window_->isVisible()) centerOnScreen(window_);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

bool HelpSystem::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier && watched->isWidgetType()) {
            // Key presses go to the focused control.
            QWidget* focus = qobject_cast<QWidget*>(watched);
            // The help window itself answers F1 with the contents.
            if (window_ && focus && (focus == window_ || window_->isAncestorOf(focus))) {
                showTopic(kHelpContents);
                return true;
            }
            int topic = helpTopicOf(focus);
            showTopic(topic ? topic : kHelpContents);
            // Consuming the key keeps it from travelling on to parent widgets.
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vardolin::ui
