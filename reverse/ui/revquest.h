// "Hostname for Reverse Mapping" (Treversequest): the reverse mapping run asks
// which one host name keeps the reverse record of an address that several host
// names share. Modal, centred, without title-bar buttons: the only way out is
// its OK button.
#pragma once

#include <QDialog>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace vardolin::revui {

class Treversequest : public QDialog {
    Q_OBJECT
public:
    static constexpr std::string_view kCaption = "Hostname for Reverse Mapping";
    static constexpr std::string_view kText1 =
        "has been assigned to more than one host address. While you can have multiple hostnames point to the "
        "same IP#, you can only have one host name for an IP#'s reverse mapping.";
    static constexpr std::string_view kText2 =
        "The host names listed below are the one you are assigning this IP# to and the one that is this IP# "
        "currently maps to.  Please select the one you wish to use:";

    explicit Treversequest(QWidget* parent = nullptr);

    // Shows `address` in ipname and `names` in revcheck, nothing selected, and
    // waits for OK. The position (from 0) of the entry selected then; nullopt
    // when none was.
    std::optional<int> askFor(std::string_view address, const std::vector<std::string>& names);

    QLabel* ipname;
    QLabel* Label1;
    QLabel* Label2;
    QListWidget* revcheck;
    QPushButton* BitBtn1;

protected:
    // Neither Escape nor the window manager's close leaves the question.
    void reject() override {}
    void closeEvent(QCloseEvent* e) override;
};

// The question as the dialog port asks it (Prompter::askReverseHostname): a
// Treversequest made for this one question over the active window.
std::optional<int> showReverseQuestion(std::string_view address, const std::vector<std::string>& names);

}  // namespace vardolin::revui
