// "New Server Wizard": three pages that add a server to the managed servers.
// The window shows the logic's Tnewservfrm fields and page, copies the edits
// back before every button, and hides when the logic has hidden the wizard.
// While it is shown the main window takes no input (the wizard is modal to
// it, not to the whole program); it is not modal to the caller: showWizard()
// returns at once.
//
// The main window creates one at start-up and reuses it:
//   "Add New Server" and "Server" > "Add Server"  ->  showWizard()
//   left()  ->  refresh the main window (a server may have been added)
// The two import buttons of page 1 run the handler given to
// setImportHandler(); they are disabled until one is given.
#pragma once

#include <QDialog>

#include <functional>

#include "admin/newserver.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

namespace vardolin::ui {

class Tmapdialog;

// The wizard's three help windows: a modal window with a scrolling,
// read-only text and "Close".
class Thelp : public QDialog {
    Q_OBJECT
public:
    Thelp(const char* objectName, const QString& caption, const QString& text, QWidget* parent);

    QPlainTextEdit* Memo1;
    QPushButton* Button1;  // "Close"
};

class Tnewservfrm : public QDialog {
    Q_OBJECT
public:
    // `mapdialog`, when given, becomes the drive-mapping question of the
    // program's dialog port (when that is the Qt one), for the wizard and the
    // imports alike.
    Tnewservfrm(Workspace& ws, QWidget* mainWindow, Tmapdialog* mapdialog = nullptr);

    vardolin::TnewservfrmFields& state() { return wiz_; }

    // The import or take-over of page 1: "Take Control of a server on a
    // networked computer" passes copy = false, "Import Server from a networked
    // computer" copy = true. It reads and changes the wizard's fields and
    // hides the wizard when done.
    using ImportHandler = std::function<bool(Workspace&, vardolin::TnewservfrmFields&, bool copy)>;
    void setImportHandler(ImportHandler handler);

    // "Add New Server": the logic's ShowNewServerWizard, the window on page 1.
    void showWizard();

    QStackedWidget* Notebook1;
    QWidget *page1, *page2, *page3;

    // Page 1.
    QLineEdit* name;
    QPushButton* Button1;  // "Browse" for the computer
    QLineEdit* firstzone;
    QComboBox* defaultos;
    QLineEdit* filename;  // hidden, read-only
    QPushButton* ctlimport;
    QPushButton* copyimport;
    QCheckBox* secondary;
    QPushButton *helpbtn1, *cancel, *BitBtn3;  // Help, Cancel, Next

    // Page 2.
    QPushButton* browsebtn;
    QLabel* choiceLabel;  // "Current Choice:"
    QLabel* dirlabel;     // the chosen directory; zero-width spaces after its separators let it wrap
    QLineEdit* dfiles;    // hidden
    QLabel* windowsdirLabel;
    QLineEdit* windowsdir;
    QPushButton *helpbtn2, *BitBtn4, *BitBtn1;  // Help, Back, Next

    // Page 3.
    QLineEdit *emailaddr, *serial, *refresh, *retry, *expire, *minimum;
    QPushButton *helpbtn3, *BitBtn5, *BitBtn6;  // Help, Back, Finish

    Thelp *help1, *help2, *help3;

    // The buttons.
    void Button1Click();
    void BitBtn3Click();
    void cancelClick();
    void browsebtnClick();
    void BitBtn4Click();
    void BitBtn1Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void ctlimportClick();
    void copyimportClick();

signals:
    // The wizard was left: cancelled, closed, finished or an import done. The
    // settings, the server list and the active server may have changed.
    void left();
    // An import or take-over ended, done or not: the main window shows the
    // active server afresh.
    void importEnded();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override { close(); }

private:
    void readFields();
    void showState();
    void after();
    void runImport(bool copy);

    Workspace& ws_;
    vardolin::TnewservfrmFields wiz_;
    ImportHandler import_;
};

}  // namespace vardolin::ui
