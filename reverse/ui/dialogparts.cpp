/*
 * Creates the dialogs' named widgets and copies state into edits and lists, touching a text or a
 * list's items only when they differ. A caller that shows both items and selection must call
 * showItems before showSelection, because a refill loses the selection.
 */
#include "reverse/ui/dialogparts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include "core/ui/qtprompter.h"

namespace vardolin::revui {

QPushButton* makeButton(const char* name, const char* caption, QWidget* parent, bool autoDefault) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Qt turns autoDefault on by itself for buttons inside a dialog, so only the off case needs a
    // call.
    if (!autoDefault) b->setAutoDefault(false);
    b->setMinimumWidth(90);
    return b;
}

QLineEdit* makeEdit(const char* name, std::string_view hint, QWidget* parent, QLabel* label) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (!hint.empty()) e->setToolTip(ui::qs(hint));
    if (label) label->setBuddy(e);
    return e;
}

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons) row->addWidget(b);
    return row;
}

void showText(QLineEdit* edit, const std::string& text) {
    if (edit->text() != ui::qs(text)) edit->setText(ui::qs(text));
}

void showItems(QListWidget* list, const std::vector<std::string>& items) {
    QStringList wanted;
    for (const std::string& item : items) wanted << ui::qs(item);
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
    // The comparison covers order and duplicates. Leaving early keeps the scroll position and the
    // current row.
    if (shown == wanted) return;
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(wanted);
}

void showSelection(QListWidget* list, int selected) {
    const QSignalBlocker block(list);
    // With three items, rows 0 to 2 are accepted; -1 or 3 clears both the current row and the
    // highlight.
    if (selected >= 0 && selected < list->count()) list->setCurrentRow(selected);
    else {
        list->setCurrentRow(-1, QItemSelectionModel::Clear);
        list->clearSelection();
    }
}

}  // namespace vardolin::revui
