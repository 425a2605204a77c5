// Keyboard access for every window of the program: mnemonics (Alt + the
// underlined letter) on menus, menu items, tabs, buttons, check boxes, radio
// buttons and the labels of fields, and the labels' buddies.
//
// Captions that already hold a mnemonic keep it. The others get a letter of
// their own caption, the first letters of its words first, that nothing else
// shown at the same time uses: the menu bar, the window's own controls and the
// page of each tab control that is on top (pages of one tab control are never
// shown together, so they may reuse each other's letters). Within one menu
// its items are told apart by letter alone. The visible text changes only by
// the underline. Where a page holds more captions than there are letters, a
// caption whose letters are all taken shares the one least used on its page;
// pressing it then moves between the captions that share it.
//
// Texts of several lines give up Tab to the focus chain (Ctrl+Tab types one).
//
// A label is the label of the input that follows it in its layout (the next
// item of a row or column, the next cell of a grid row); pressing its mnemonic
// moves the focus there. A group box with the property "labelsFields" set
// takes the mnemonic for the fields it holds (its numbered labels get none):
// where more fields share one page than there are letters.
#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace vardolin::ui {

// Gives the window and everything in it its mnemonics and buddies (again
// after controls were added: only what lacks one is given one).
void ApplyKeyboardAccess(QWidget* window);

// The letter a caption's mnemonic is on (lower case), or a null character.
QChar MnemonicOf(const QString& caption);

// Applies ApplyKeyboardAccess to every window of the program as it is shown.
// Installed on the application once.
class KeyboardAccess : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace vardolin::ui
