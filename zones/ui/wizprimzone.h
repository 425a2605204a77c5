// "Primary Zone Wizard ": the five pages that fill a zone just made by "Start
// Wizard" with its first records. The window shows the logic's Tprimarywiz
// fields and page, copies the edits back before every button, and hides when
// the logic has hidden the wizard. While it is shown the main window takes no
// input (the wizard is modal to it); closing it any other way than by its
// buttons is the logic's FormClose, which deletes the unfinished zone.
//
// The host picker the name-server, alias and mail-server pages may open runs
// through the dialog port (Prompter::pickFromList) with the page's title.
#pragma once

#include <QDialog>

#include <array>

#include "zones/newprimfile.h"
#include "zones/wizprimzone.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace vardolin::ui {

class Tcreatenewprim;

class Tprimarywiz : public QDialog {
    Q_OBJECT
public:
    // `create` is the new-zone dialog that "Back" on the first page opens again.
    Tprimarywiz(Workspace& ws, vardolin::TprimarywizFields& wiz, Tcreatenewprim& create, QWidget* mainWindow);

    vardolin::TprimarywizFields& state() { return wiz_; }

    // For a zone that awaits the wizard: the zone's name into the hidden
    // field, the logic's FormShow, the window on its first page.
    void showWizard(const std::string& zone);

    // The notebook: one page per WizPage, in order, each with its heading.
    QStackedWidget* Notebook1;
    std::array<QWidget*, 5> pages{};
    std::array<QLabel*, 5> headings{};

    // Page "Zone Information".
    QLineEdit *serial, *refresh, *retry, *expire, *minimum;
    QPushButton *BitBtn1, *BitBtn11, *BitBtn10;  // Cancel, Back, Next
    // Page "Host Addresses".
    std::array<QLineEdit*, 5> names{}, ips{};  // name1..name5, ipone..ipfive
    QPushButton *BitBtn2, *BitBtn5;            // Back, Next
    // Page "Name Servers".
    std::array<QLineEdit*, 5> nameservers{};
    QPushButton *BitBtn4, *BitBtn3;
    // Page "Aliases".
    std::array<QLineEdit*, 5> aliases{}, actuals{};
    QPushButton *BitBtn6, *BitBtn7;
    // Page "Mail Servers".
    std::array<QLineEdit*, 5> mailservers{};
    QPushButton *BitBtn8, *BitBtn9;  // Back, Finish

    // The buttons.
    void BitBtn10Click();
    void BitBtn5Click();
    void BitBtn3Click();
    void BitBtn7Click();
    void BitBtn9Click();
    void BitBtn2Click();
    void BitBtn4Click();
    void BitBtn6Click();
    void BitBtn8Click();
    void BitBtn1Click();
    void BitBtn11Click();

signals:
    // The wizard was left (finished or not): the catalogue and the tree may
    // have changed.
    void left();

protected:
    // Closing the window by its close box or Escape.
    void closeEvent(QCloseEvent* e) override;
    void reject() override { close(); }

private:
    QWidget* makePage(WizPage page, const char* text);
    // The edits into the logic's fields, and back with the page shown.
    void readFields();
    void showState();
    // After a handler: shows its outcome; hides the window when the wizard
    // was left, and then opens the new-zone dialog when the logic asks.
    void after();

    Workspace& ws_;
    vardolin::TprimarywizFields& wiz_;
    Tcreatenewprim& create_;
};

}  // namespace vardolin::ui
