#include "app/keyboard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace vardolin::ui {

namespace {

// One caption that may carry a mnemonic.
struct Caption {
    std::function<QString()> get;
    std::function<void(const QString&)> set;
    QObject* owner = nullptr;  // a button or label whose text the program may set again
};

// The letter given to a button's or label's caption, kept on it so that a
// new text set later gets it back.
constexpr char kLetter[] = "vardolinMnemonic";

// Puts the '&' back before the first `letter` of a caption that lost it.
QString remarked(const QString& text, QChar letter) {
    if (!MnemonicOf(text).isNull()) return text;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            ++i;
            continue;
        }
        if (text[i].toLower() == letter) {
            QString t = text;
            t.insert(i, '&');
            return t;
        }
    }
    return text;
}

// What is shown together: its captions, and the pages of its tab controls
// (each shown with it, never with the others).
struct Scope {
    std::vector<Caption> captions;
    std::vector<Scope> pages;
    std::vector<Scope> menus;  // each menu's items, apart from everything else
};

bool isField(QWidget* w) {
    if (!w || !(w->focusPolicy() & Qt::TabFocus)) return false;
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
           qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w) || qobject_cast<QAbstractItemView*>(w);
}

QWidget* firstField(QLayoutItem* item);

QWidget* firstFieldOf(QLayout* layout) {
    for (int i = 0; layout && i < layout->count(); ++i)
        if (QWidget* f = firstField(layout->itemAt(i))) return f;
    return nullptr;
}

// The first field an item of a layout holds: the item's widget itself, or the
// first field of its layout.
QWidget* firstField(QLayoutItem* item) {
    if (!item) return nullptr;
    if (QWidget* w = item->widget()) return isField(w) ? w : nullptr;
    return firstFieldOf(item->layout());
}

// The layout that holds `w` as an item, and the item's index in it.
bool findItem(QLayout* layout, QWidget* w, QLayout*& holder, int& index) {
    for (int i = 0; layout && i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->widget() == w) {
            holder = layout;
            index = i;
            return true;
        }
        if (item->layout() && findItem(item->layout(), w, holder, index)) return true;
    }
    return false;
}

// The field a label stands in front of: the next item of its row or column,
// or the next cell of its grid row.
QWidget* fieldAfter(QLabel* label) {
    QWidget* parent = label->parentWidget();
    if (!parent) return nullptr;
    QLayout* holder = nullptr;
    int index = -1;
    if (!findItem(parent->layout(), label, holder, index)) return nullptr;
    if (auto* grid = qobject_cast<QGridLayout*>(holder)) {
        int row, column, rows, columns;
        grid->getItemPosition(index, &row, &column, &rows, &columns);
        if (QWidget* f = firstField(grid->itemAtPosition(row, column + columns))) return f;
        // A label above its field, spanning the field's columns.
        if (columns > 1 || grid->itemAtPosition(row, column + 1) == nullptr)
            return firstField(grid->itemAtPosition(row + rows, column));
        return nullptr;
    }
    if (auto* form = qobject_cast<QFormLayout*>(holder)) {
        int row;
        QFormLayout::ItemRole role;
        form->getItemPosition(index, &row, &role);
        return role == QFormLayout::LabelRole ? firstField(form->itemAt(row, QFormLayout::FieldRole)) : nullptr;
    }
    if (qobject_cast<QBoxLayout*>(holder)) return firstField(holder->itemAt(index + 1));
    return nullptr;
}

bool groupLabelsFields(QWidget* w) {
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<QGroupBox*>(p) && p->property("labelsFields").toBool()) return true;
    return false;
}

bool plainCaption(const QString& text) { return !text.trimmed().isEmpty() && !text.contains('<'); }

void collect(QWidget* w, Scope& scope);
void collectWidget(QWidget* c, Scope& scope);

void collectActions(const QList<QAction*>& actions, Scope& scope) {
    for (QAction* a : actions) {
        if (a->isSeparator() || a->text().isEmpty()) continue;
        scope.captions.push_back({[a] { return a->text(); }, [a](const QString& t) { a->setText(t); }});
        if (QMenu* m = a->menu()) {
            scope.menus.emplace_back();
            collectActions(m->actions(), scope.menus.back());
        }
    }
}

void collectWidget(QWidget* c, Scope& scope) {
    if (c->isWindow()) return;  // a window of its own
    if (auto* bar = qobject_cast<QMenuBar*>(c)) {
        collectActions(bar->actions(), scope);
        return;
    }
    if (auto* tabs = qobject_cast<QTabWidget*>(c)) {
        for (int i = 0; i < tabs->count(); ++i) {
            scope.captions.push_back(
                {[tabs, i] { return tabs->tabText(i); }, [tabs, i](const QString& t) { tabs->setTabText(i, t); }});
            scope.pages.emplace_back();
            if (QWidget* page = tabs->widget(i)) collectWidget(page, scope.pages.back());
        }
        return;
    }
    if (auto* stack = qobject_cast<QStackedWidget*>(c)) {
        for (int i = 0; i < stack->count(); ++i) {
            scope.pages.emplace_back();
            if (QWidget* page = stack->widget(i)) collectWidget(page, scope.pages.back());
        }
        return;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(c)) {
        if (plainCaption(b->text()))
            scope.captions.push_back({[b] { return b->text(); }, [b](const QString& t) { b->setText(t); }, b});
    } else if (auto* l = qobject_cast<QLabel*>(c)) {
        if (plainCaption(l->text()) && l->textFormat() != Qt::RichText) {
            if (!l->buddy())
                if (QWidget* field = fieldAfter(l)) l->setBuddy(field);
            if (l->buddy() && !groupLabelsFields(l))
                scope.captions.push_back({[l] { return l->text(); }, [l](const QString& t) { l->setText(t); }, l});
        }
    } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
        if (g->property("labelsFields").toBool() && plainCaption(g->title()))
            scope.captions.push_back({[g] { return g->title(); }, [g](const QString& t) { g->setTitle(t); }});
    }
    collect(c, scope);
}

void collect(QWidget* w, Scope& scope) {
    if (!w) return;
    for (QObject* o : w->children())
        if (auto* c = qobject_cast<QWidget*>(o)) collectWidget(c, scope);
}

bool usable(QChar c) { return c.toLatin1() != 0 && c.isLetterOrNumber(); }

// Where the '&' may go, best first: the starts of words, then every other
// letter or digit.
std::vector<int> places(const QString& t) {
    std::vector<int> starts, rest;
    for (int i = 0; i < t.size(); ++i) {
        if (t[i] == '&') {
            ++i;  // "&&" is a literal "&"
            continue;
        }
        if (!usable(t[i])) continue;
        const bool start = i == 0 || !t[i - 1].isLetterOrNumber();
        (start ? starts : rest).push_back(i);
    }
    starts.insert(starts.end(), rest.begin(), rest.end());
    return starts;
}

void letters(const Scope& s, std::set<QChar>& out) {
    for (const Caption& c : s.captions)
        if (QChar m = MnemonicOf(c.get()); !m.isNull()) out.insert(m);
}

void lettersBelow(const Scope& s, std::set<QChar>& out) {
    for (const Scope& p : s.pages) {
        letters(p, out);
        lettersBelow(p, out);
    }
}

void assign(Scope& s, std::set<QChar> used) {
    const std::set<QChar> above = used;
    letters(s, used);
    // Letters the pages set themselves stay theirs.
    std::set<QChar> reserved = used;
    lettersBelow(s, reserved);
    std::map<QChar, int> here;  // how many captions of this scope have each letter
    for (const Caption& c : s.captions)
        if (QChar m = MnemonicOf(c.get()); !m.isNull()) ++here[m];
    // The captions with the fewest free letters choose first.
    std::vector<Caption*> order;
    for (Caption& c : s.captions) order.push_back(&c);
    auto freeLetters = [&](const Caption* c) {
        std::set<QChar> f;
        const QString text = c->get();
        for (int i : places(text))
            if (!reserved.count(text[i].toLower())) f.insert(text[i].toLower());
        return f.size();
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](const Caption* a, const Caption* b) { return freeLetters(a) < freeLetters(b); });
    for (Caption* cp : order) {
        Caption& c = *cp;
        const QString text = c.get();
        if (!MnemonicOf(text).isNull()) continue;
        const std::vector<int> at = places(text);
        int chosen = -1;
        for (int i : at)
            if (!reserved.count(text[i].toLower())) {
                chosen = i;
                break;
            }
        if (chosen < 0) {
            // Every letter of the caption is taken: it shares the letter used
            // least on this page (not one of the menus or outer tabs), and the
            // key then moves between the captions that share it.
            int best = 0;
            for (int i : at) {
                const QChar m = text[i].toLower();
                const int cost = (above.count(m) ? 1000 : 0) + here[m];
                if (chosen < 0 || cost < best) {
                    chosen = i;
                    best = cost;
                }
            }
        }
        if (chosen < 0) continue;  // no letter or digit at all
        const QChar m = text[chosen].toLower();
        QString marked = text;
        marked.insert(chosen, '&');
        c.set(marked);
        if (c.owner) c.owner->setProperty(kLetter, QString(m));
        used.insert(m);
        reserved.insert(m);
        ++here[m];
    }
    for (Scope& p : s.pages) assign(p, used);
    for (Scope& m : s.menus) assign(m, {});
}

}  // namespace

QChar MnemonicOf(const QString& caption) {
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return caption[i + 1].toLower();
    }
    return {};
}

void ApplyKeyboardAccess(QWidget* window) {
    if (!window) return;
    // In a window, Tab leaves a text of several lines as it leaves any other
    // field (a tab character is typed with Ctrl+Tab there).
    for (auto* t : window->findChildren<QPlainTextEdit*>()) t->setTabChangesFocus(true);
    for (auto* t : window->findChildren<QTextEdit*>()) t->setTabChangesFocus(true);
    Scope scope;
    if (auto* menu = qobject_cast<QMenu*>(window)) {
        collectActions(menu->actions(), scope);
    } else {
        collect(window, scope);
    }
    assign(scope, {});
}

bool KeyboardAccess::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow()) ApplyKeyboardAccess(w);
    } else if (event->type() == QEvent::Paint) {
        // A caption the program has just set anew ("Find" / "Again") gets
        // its letter back before it is drawn.
        const QVariant letter = watched->property(kLetter);
        if (letter.isValid() && !letter.toString().isEmpty()) {
            const QChar m = letter.toString().at(0);
            if (auto* b = qobject_cast<QAbstractButton*>(watched)) {
                if (const QString t = remarked(b->text(), m); t != b->text()) b->setText(t);
            } else if (auto* l = qobject_cast<QLabel*>(watched)) {
                if (const QString t = remarked(l->text(), m); t != l->text()) l->setText(t);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace vardolin::ui
