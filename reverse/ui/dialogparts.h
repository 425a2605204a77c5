// Building blocks of the subsystem's dialogs: their buttons, edits and button
// rows, and bringing the fields and lists up to date with the logic's state.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace vardolin::revui {

// A push button named `name`, 90 pixels wide at least. Unless `autoDefault`,
// it does not become the default button while it has the focus.
QPushButton* makeButton(const char* name, const char* caption, QWidget* parent, bool autoDefault = false);

// A line edit named `name` with the tool tip `hint`, the buddy of `label`
// when there is one.
QLineEdit* makeEdit(const char* name, std::string_view hint, QWidget* parent, QLabel* label = nullptr);

// A row of buttons at the right.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons);

// Sets the edit's text when it differs (an unchanged edit keeps its cursor).
void showText(QLineEdit* edit, const std::string& text);

// Refills the list when its items differ from `items`, without signals.
void showItems(QListWidget* list, const std::vector<std::string>& items);

// Selects row `selected`, or nothing when it is not a row, without signals.
void showSelection(QListWidget* list, int selected);

}  // namespace vardolin::revui
