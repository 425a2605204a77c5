// Every window driven from the keyboard: for each window of the program (the
// main window with each of its pages, and every window it creates) the Tab key
// visits every enabled field in reading order, and the mnemonics shown
// together are all there and never two on one letter (unless a page holds
// more captions than there are letters), Enter presses the default button and
// Escape does what Cancel does. KEYBOARD_TEST_LIST=1 lists the Tab walks and
// the letters of every page.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

#include "app/about.h"
#include "app/dnsmain.h"
#include "app/keyboard.h"
#include "core/ui/longwork.h"
#include "core/ui/qtprompter.h"
#include "ops/ui/testresult.h"
#include "platform/files.h"
#include "server/ui/advadd.h"
#include "tests/support/scripted_prompter.h"
#include "tests/support/tempdir.h"

using namespace vardolin;
using vardolin::testing::ScriptedPrompter;
using vardolin::testing::TempDir;

namespace {

bool isField(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
           qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QAbstractItemView*>(w) ||
           qobject_cast<QCheckBox*>(w);
}

// A field the user can reach: shown, enabled, taking focus from Tab.
bool reachable(QWidget* w) {
    return isField(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
           !(qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget()));
}

QString describe(QWidget* w) {
    if (!w) return "(none)";
    QString name = w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) name += " \"" + b->text() + "\"";
    return name;
}

// The box or page a field belongs to: the nearest group box, else the window.
QWidget* container(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QGroupBox*>(p) || p->isWindow()) return p;
    return nullptr;
}

QRect onWindow(QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// One arrangement of a window: the tab page shown of every tab control.
struct View {
    QString name;
    std::function<void()> show;
};

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> home;
    std::unique_ptr<ScriptedPrompter> prompter;
    std::unique_ptr<ui::Tdnsmain> main;
    QStringList faults;

    void fault(const QString& where, const QString& what) { faults << where + ": " + what; }

    // Every tab page of the window, reached by making each tab control (and
    // the ones holding it) show it.
    std::vector<View> views(QWidget* window) {
        std::vector<View> out;
        const auto tabs = window->findChildren<QTabWidget*>();
        for (QTabWidget* t : tabs) {
            if (t->window() != window) continue;
            for (int i = 0; i < t->count(); ++i) {
                out.push_back({t->objectName() + "/" + t->tabText(i).remove('&'), [t, i] {
                                   // The pages holding this tab control are shown too.
                                   for (QWidget* p = t; p; p = p->parentWidget()) {
                                       QWidget* stack = p->parentWidget();
                                       auto* outer = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
                                       if (outer && outer->indexOf(p) >= 0) outer->setCurrentWidget(p);
                                   }
                                   t->setCurrentIndex(i);
                               }});
            }
        }
        // The pages of a wizard.
        for (QStackedWidget* st : window->findChildren<QStackedWidget*>()) {
            if (st->window() != window || qobject_cast<QTabWidget*>(st->parentWidget())) continue;
            for (int i = 0; i < st->count(); ++i)
                out.push_back({st->objectName() + "/" + QString::number(i + 1), [st, i] { st->setCurrentIndex(i); }});
        }
        if (out.empty()) out.push_back({"", [] {}});
        return out;
    }

    // Tab from the first field round the window once; every reachable field
    // must come up, each box's fields in reading order.
    void walkTabs(QWidget* window, const QString& where) {
        QList<QWidget*> fields;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->window() == window && reachable(w)) fields << w;
        if (fields.isEmpty()) return;

        QWidget* start = nullptr;
        for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
            if (fields.contains(w)) {
                start = w;
                break;
            }
        if (!start) {
            fault(where, "no field is in the focus chain");
            return;
        }
        start->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QList<QWidget*> visited;
        for (int i = 0; i < 4 * int(window->findChildren<QWidget*>().size()) + 8; ++i) {
            QWidget* f = QApplication::focusWidget();
            if (!f || f->window() != window) {
                fault(where, "the focus left the window after " + describe(visited.value(visited.size() - 1)));
                break;
            }
            if (fields.contains(f)) {
                if (!visited.isEmpty() && f == visited.first()) break;
                if (visited.contains(f)) {
                    fault(where, "Tab goes round without reaching the first field again, at " + describe(f));
                    break;
                }
                visited << f;
            }
            QTest::keyClick(f, Qt::Key_Tab);
        }
        for (QWidget* w : fields)
            if (!visited.contains(w)) fault(where, "Tab never reaches " + describe(w));
        if (qEnvironmentVariableIsSet("KEYBOARD_TEST_LIST")) {
            QStringList names;
            for (QWidget* w : visited) names << describe(w);
            qInfo().noquote() << where << "Tab:" << names.join(" > ");
        }
        // Within one box, a field comes after the one before it: below it, or
        // to its right.
        for (int i = 1; i < visited.size(); ++i) {
            QWidget* a = visited[i - 1];
            QWidget* b = visited[i];
            if (container(a) != container(b)) continue;
            const QRect ra = onWindow(a), rb = onWindow(b);
            const bool above = rb.bottom() < ra.top();
            const bool left = rb.right() < ra.left();
            if (above && left) fault(where, "Tab goes back up from " + describe(a) + " to " + describe(b));
        }
    }

    // The mnemonics shown together: every menu, tab, button, check box and
    // label of a field has one, and no two share a letter.
    void checkMnemonics(QWidget* window, const QString& where) {
        std::map<QChar, QStringList> owners;
        auto own = [&](const QString& caption, const QString& what) {
            const QChar m = ui::MnemonicOf(caption);
            if (m.isNull()) {
                fault(where, what + " \"" + caption + "\" has no mnemonic");
                return;
            }
            owners[m] << what + " \"" + caption + "\"";
        };
        for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
            if (!bar->isVisible()) continue;
            for (QAction* a : bar->actions()) {
                if (a->text().isEmpty()) continue;
                own(a->text(), "menu");
                if (!a->menu()) continue;
                std::map<QChar, int> items;
                for (QAction* item : a->menu()->actions()) {
                    if (item->isSeparator() || item->text().isEmpty()) continue;
                    const QChar m = ui::MnemonicOf(item->text());
                    if (m.isNull()) fault(where, "menu item \"" + item->text() + "\" has no mnemonic");
                    else if (++items[m] == 2)
                        fault(where, "two items of menu \"" + a->text() + "\" on \"" + QString(m) + "\"");
                }
            }
        }
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (w->window() != window || !w->isVisible()) continue;
            if (auto* t = qobject_cast<QTabBar*>(w)) {
                for (int i = 0; i < t->count(); ++i) own(t->tabText(i), "tab");
            } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
                if (!b->text().trimmed().isEmpty() && !qobject_cast<QTabBar*>(b->parentWidget()))
                    own(b->text(), "button");
            } else if (auto* l = qobject_cast<QLabel*>(w)) {
                bool byGroup = false;
                for (QWidget* p = l->parentWidget(); p && p != window; p = p->parentWidget())
                    if (auto* g = qobject_cast<QGroupBox*>(p); g && g->property("labelsFields").toBool()) {
                        byGroup = !ui::MnemonicOf(g->title()).isNull();
                        if (byGroup && !owners[ui::MnemonicOf(g->title())].contains("box \"" + g->title() + "\""))
                            owners[ui::MnemonicOf(g->title())] << "box \"" + g->title() + "\"";
                    }
                if (l->buddy()) {
                    if (!byGroup) own(l->text(), "label");
                    continue;
                }
                // A caption with a field right of it (on its row) or right
                // under it is that field's label: it needs the field as buddy.
                if (l->text().trimmed().isEmpty() || l->text().contains('<') || byGroup) continue;
                const QRect r = onWindow(l);
                QWidget* next = nullptr;
                for (QWidget* f : window->findChildren<QWidget*>()) {
                    if (f->window() != window || !reachable(f) || container(f) != container(l)) continue;
                    const QRect rf = onWindow(f);
                    const bool sameRow = rf.top() < r.bottom() && rf.bottom() > r.top() && rf.left() >= r.right();
                    if (sameRow && (!next || rf.left() < onWindow(next).left())) next = f;
                }
                if (next && !qobject_cast<QCheckBox*>(next)) {
                    bool between = false;  // another caption between the label and the field
                    for (QLabel* other : window->findChildren<QLabel*>()) {
                        if (other == l || !other->isVisible()) continue;
                        const QRect ro = onWindow(other);
                        if (ro.top() < r.bottom() && ro.bottom() > r.top() && ro.left() >= r.right() &&
                            ro.right() <= onWindow(next).left())
                            between = true;
                    }
                    if (!between) fault(where, "label \"" + l->text() + "\" is not the buddy of " + describe(next));
                }
            }
        }
        // Two captions share a letter only when one of them has no letter
        // left that nothing shown uses (more captions than letters).
        for (const auto& [letter, who] : owners) {
            if (who.size() < 2) continue;
            QStringList couldMove;
            for (const QString& caption : who) {
                const QString text = caption.mid(caption.indexOf('"') + 1).chopped(1);
                for (QChar c : text)
                    if (c != '&' && c.toLatin1() != 0 && c.isLetterOrNumber() && !owners.count(c.toLower())) {
                        couldMove << caption + " (\"" + QString(c) + "\" is free)";
                        break;
                    }
            }
            if (couldMove.size() == who.size())
                fault(where, "\"" + QString(letter) + "\" is shared by " + couldMove.join(", "));
        }
        if (qEnvironmentVariableIsSet("KEYBOARD_TEST_LIST")) {
            QStringList all;
            for (const auto& [letter, who] : owners) all << QString(letter) + "=" + who.join("|");
            qInfo().noquote() << where << all.join("  ");
        }
    }

    // Escape does what "Cancel" or "Close" does: the dialog goes.
    void checkEscape(QWidget* window, const QString& where) {
        auto* dialog = qobject_cast<QDialog*>(window);
        if (!dialog || !dialog->isVisible()) return;
        QPushButton* cancel = nullptr;
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            const QString t = b->text().remove('&');
            if (b->isVisible() && b->isEnabled() && (t == "Cancel" || t == "Close")) cancel = b;
        }
        if (!cancel) return;
        const QString before = cancel->text();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Escape);
        QCoreApplication::processEvents();
        // Closed, or (long work) its Cancel taken: stopping, no longer to press.
        if (dialog->isVisible() && cancel->isEnabled() && cancel->text() == before)
            fault(where, "Escape does not do what " + describe(cancel) + " does");
    }

    // Enter in a one-line field presses the default button.
    void checkEnter(QWidget* window, const QString& where) {
        QPushButton* byDefault = nullptr;
        for (QPushButton* b : window->findChildren<QPushButton*>())
            if (b->isVisible() && b->isEnabled() && b->isDefault()) byDefault = b;
        QLineEdit* field = nullptr;
        for (QLineEdit* e : window->findChildren<QLineEdit*>())
            if (reachable(e) && !e->isReadOnly()) {
                field = e;
                break;
            }
        if (!field || !qobject_cast<QDialog*>(window)) return;
        if (!byDefault) {
            fault(where, "no default button for Enter");
            return;
        }
        QSignalSpy pressed(byDefault, &QAbstractButton::clicked);
        field->setFocus(Qt::TabFocusReason);
        QTest::keyClick(field, Qt::Key_Return);
        if (pressed.count() != 1)
            fault(where, "Enter in " + describe(field) + " does not press " + describe(byDefault));
    }

    void check(QWidget* window, const QString& name, bool keys = false) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->activateWindow();
        QCoreApplication::processEvents();
        const auto all = views(window);
        for (const View& v : all) {
            v.show();
            QCoreApplication::processEvents();
            const QString where = v.name.isEmpty() ? name : name + " " + v.name;
            walkTabs(window, where);
            checkMnemonics(window, where);
        }
        if (keys) {
            all.front().show();
            QCoreApplication::processEvents();
            checkEnter(window, name);
            if (!window->isVisible()) window->show();
            checkEscape(window, name);
        }
        window->hide();
    }

private slots:
    void initTestCase() {
        home = std::make_unique<TempDir>();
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

    // The main window, each of its pages.
    void mainWindow() {
        faults.clear();
        check(main.get(), "main window");
        for (const QString& f : faults) qInfo().noquote() << f;
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + " faults"));
    }

    // Every window the program creates beside the main window.
    void otherWindows() {
        faults.clear();
        QStringList names;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w == main.get() || qobject_cast<QMenu*>(w) || w->windowType() == Qt::ToolTip ||
                w->windowType() == Qt::Popup || w->inherits("QComboBoxPrivateContainer"))
                continue;
            const QString name = w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName();
            names << name;
            check(w, name, true);
        }
        // And those made when they are needed.
        ui::TAboutBox about(main.get());
        check(&about, "About", true);
        ui::Tdialog question(main.get());
        check(&question, "Question", true);
        ui::Temaildialogform email(main.get());
        check(&email, "E-Mail Address", true);
        ui::Tdbrequireform domain(main.get());
        check(&domain, "Server Domain", true);
        ui::Tpickform pick(main.get());
        check(&pick, "Pick", true);
        ui::Treversequest reverse(main.get());
        check(&reverse, "Reverse Mapping question", true);
        BootOptions options;
        vardolin::TadvancedaddFields kind;
        kind.param = std::string(vardolin::TadvancedaddFields::kForwarder);
        ui::Tadvancedadd entry(main->workspace(), options, kind, main.get());
        check(&entry, "Add FORWARDER", true);
        ui::TestResultWindow testResult(main->workspace(), main.get());
        check(&testResult, "Test Server", true);
        ui::LongWorkDialog longWork(main.get());
        check(&longWork, "Long work", true);
        for (const QString& f : faults) qInfo().noquote() << f;
        QVERIFY2(faults.isEmpty(), qPrintable(QString::number(faults.size()) + " faults"));
        qInfo() << "windows:" << names.join(", ");
    }

    // A caption the program sets anew ("Find" becomes "Again") gets its
    // letter back, and a label its field's.
    void captionsSetAgainKeepTheirLetter() {
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        main->PageControl1->setCurrentIndex(1);
        QPushButton* find = main->gotoprim;
        QTRY_VERIFY(find->isVisible());
        const QChar letter = ui::MnemonicOf(find->text());
        QVERIFY(!letter.isNull());
        for (const char* caption : {"Again", "Find"}) {
            find->setText(caption);
            find->repaint();
            QCOMPARE(find->text().remove('&'), QString(caption));
            QVERIFY2(!ui::MnemonicOf(find->text()).isNull(), caption);
        }
        QCOMPARE(ui::MnemonicOf(find->text()), letter);
    }

    // Ctrl+Q ends the program as "Exit" does; Alt + a menu's letter opens it.
    void standardKeys() {
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        QCOMPARE(main->Exit1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
        QCOMPARE(main->Exit1->text(), QString("E&xit"));
        main->activateWindow();
        QTest::keyClick(main.get(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        auto* file = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(file);
        QVERIFY(file->actions().contains(main->Exit1));
        file->close();
        QSignalSpy exits(main->Exit1, &QAction::triggered);
        QSignalSpy closed(main.get(), &ui::Tdnsmain::closed);
        QTest::keyClick(main.get(), Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(exits.count(), 1);
        QCOMPARE(closed.count(), 1);
    }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_qttest.moc"
