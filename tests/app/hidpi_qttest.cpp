// At twice the normal scale (QT_SCALE_FACTOR=2, as on a high-density screen)
// nothing of the main window or the wizards is clipped: every caption of a
// label, button or check box fits its widget, on every page.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <memory>

#include "app/dnsmain.h"
#include "platform/files.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;

namespace {

// A doubled ampersand stands for one that is shown, so it is parked as \x01 before the single
// mnemonic marks are removed, then put back: "Save && E&xit" becomes "Save & Exit". In another
// order both kinds would be lost.
QString plain(QString caption) {
    caption.replace("&&", "\x01");
    caption.remove('&');
    caption.replace("\x01", "&");
    return caption;
}

QString describe(QWidget* w, const QString& text) {
    return (w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName()) + " \"" + text + "\"";
}

}  // namespace

// Clipped captions are gathered in faults instead of ending the test at the first one, so a single
// run reports them for all windows and pages.
class HiDpiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> home;
    std::unique_ptr<ScriptedPrompter> prompter;
    // Declared after prompter and home, so it is destroyed before them; it is built with a
    // reference to the prompter.
    std::unique_ptr<ui::Tdnsmain> main;
    QStringList faults;

    // Captions wider than their widgets, of what is shown now.
    void checkShown(QWidget* window, const QString& where) {
        // findChildren also returns the children of dialogs parented to this window, hence the
        // test on window(). Widgets on a page not shown are not visible and are skipped, so the
        // caller has to turn to each page first.
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->window() != window || !w->isVisible() || w->width() <= 0) continue;
            if (auto* l = qobject_cast<QLabel*>(w)) {
                // Labels that wrap, or that show a path cut to the window
                // with the whole of it in their hint, are meant to.
                if (l->wordWrap() || l->text().contains('<') || !l->pixmap().isNull()) continue;
                if (l->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored) continue;
                const QFontMetrics fm(l->font());
                int widest = 0;
                for (const QString& line : plain(l->text()).split('\n'))
                    widest = std::max(widest, fm.horizontalAdvance(line));
                const int lines = int(plain(l->text()).split('\n').size());
                // One pixel is allowed for rounding. Two lines of a 15 pixel font need 30: a
                // height of 29 passes, 28 is a fault.
                if (l->contentsRect().height() + 1 < lines * fm.height())
                    faults << where + ": label " + describe(l, plain(l->text())) + " is " +
                                  QString::number(l->contentsRect().height()) + " high for " + QString::number(lines) +
                                  " line(s) of " + QString::number(fm.height());
                if (widest > l->contentsRect().width() + 1)
                    faults << where + ": label " + describe(l, plain(l->text())) + " needs " + QString::number(widest) +
                                  " but has " + QString::number(l->contentsRect().width());
            } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                if (b->text().isEmpty() || b->inherits("QToolButton")) continue;
                // The room the style leaves the text: beside the indicator of
                // a check box or radio button, within the bevel of a push button.
                QStyleOptionButton opt;
                // initFrom takes the rectangle, state and font metrics from the widget, but not
                // the caption, which is set separately.
                opt.initFrom(b);
                opt.text = b->text();
                const QStyle::SubElement room = qobject_cast<QCheckBox*>(b)      ? QStyle::SE_CheckBoxContents
                                                : qobject_cast<QRadioButton*>(b) ? QStyle::SE_RadioButtonContents
                                                                                 : QStyle::SE_PushButtonContents;
                const int has = b->style()->subElementRect(room, &opt, b).width();
                // Measured without the mnemonic marks, which take no room of their own.
                const int needs = QFontMetrics(b->font()).horizontalAdvance(plain(b->text()));
                // Nor squeezed below the height of its text.
                const int tall = QFontMetrics(b->font()).height();
                // The smaller of the two heights counts, so a button whose own minimum is below
                // the font height is not blamed for it. With a font of 16 and a minimum of 14, a
                // height of 13 passes and 12 is a fault.
                if (b->height() + 1 < std::min(tall, b->minimumSizeHint().height()))
                    faults << where + ": button " + describe(b, plain(b->text())) + " is " +
                                  QString::number(b->height()) + " high for a text of " + QString::number(tall);
                if (has + 1 < needs)
                    faults << where + ": button " + describe(b, plain(b->text())) + " needs " + QString::number(needs) +
                                  " but has " + QString::number(has);
            }
        }
    }

    // Every page of every tab control and wizard of the window.
    void checkWindow(QWidget* window, const QString& name) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Lets pending layout work finish, since the sizes read next depend on it.
        QCoreApplication::processEvents();
        checkShown(window, name);
        for (QTabWidget* t : window->findChildren<QTabWidget*>()) {
            if (t->window() != window) continue;
            for (int i = 0; i < t->count(); ++i) {
                // Climbs from the tab control to the window and, wherever an ancestor is a page of
                // an outer tab control, turns to that page. Otherwise a nested control would stay
                // hidden, and checkShown would skip its captions and find nothing wrong.
                for (QWidget* p = t; p; p = p->parentWidget()) {
                    QWidget* stack = p->parentWidget();
                    auto* outer = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
                    if (outer && outer->indexOf(p) >= 0) outer->setCurrentWidget(p);
                }
                t->setCurrentIndex(i);
                QCoreApplication::processEvents();
                checkShown(window, name + " " + t->objectName() + "/" + plain(t->tabText(i)));
            }
        }
        for (QStackedWidget* st : window->findChildren<QStackedWidget*>()) {
            // A QTabWidget keeps its pages in a stacked widget of its own; those were covered by
            // the loop above.
            if (st->window() != window || qobject_cast<QTabWidget*>(st->parentWidget())) continue;
            for (int i = 0; i < st->count(); ++i) {
                st->setCurrentIndex(i);
                QCoreApplication::processEvents();
                checkShown(window, name + " page " + QString::number(i + 1));
            }
        }
        window->hide();
    }

private slots:
    void initTestCase() {
        // At normal scale the checks could pass without proving anything, so both the variable and
        // its effect are confirmed first.
        QCOMPARE(qgetenv("QT_SCALE_FACTOR"), QByteArray("2"));
        QVERIFY(qApp->devicePixelRatio() >= 2.0);
        home = std::make_unique<TempDir>();
        // Set before the main window is built, so that settings and data looked up through these
        // variables stay in the temporary folder. setenv copies its strings, so the temporary path
        // may go.
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"}) {
            std::filesystem::create_directories(home->path() / v);
            setenv(v, (home->path() / v).c_str(), 1);
        }
        const auto settings = home->path() / "XDG_CONFIG_HOME" / "vardolin" / "settings.ini";
        std::filesystem::create_directories(settings.parent_path());
        platform::writeFileAtomic(settings, "[Initialization]\r\nE-Mail Address=admin@example.com\r\n");
        prompter = std::make_unique<ScriptedPrompter>();
        main = std::make_unique<ui::Tdnsmain>(*prompter);
    }
    void cleanupTestCase() { main.reset(); }

    void nothingIsClipped() {
        faults.clear();
        checkWindow(main.get(), "main window");
        // The wizards: the New Server Wizard and the primary zone wizard.
        int wizards = 0;
        // The wizards are found among the windows that exist once the main window has been built,
        // hidden ones included.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "newservfrm" && w->objectName() != "primarywiz") continue;
            ++wizards;
            checkWindow(w, w->objectName());
        }
        // A wizard that is renamed or no longer created would otherwise go unchecked without
        // notice.
        QCOMPARE(wizards, 2);
        // The failure message below gives only the number, so the details are printed first.
        for (const QString& f : faults) qInfo().noquote() << f;
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + " captions clipped"));
    }
};

// QTEST_MAIN would create the application itself; here the environment must be ready first,
// because Qt reads the scale and platform at startup.
int main(int argc, char** argv) {
    // The scale of a high-density screen, set before the application starts.
    qputenv("QT_SCALE_FACTOR", "2");
    // A platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Created after the application, so its remaining members go before the application does.
    HiDpiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "hidpi_qttest.moc"
