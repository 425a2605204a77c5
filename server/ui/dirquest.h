// "Specify Your Windows Dir.": the Windows directory of a server to import.
#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

namespace vardolin {
struct Workspace;
}

namespace vardolin::ui {

class Tdirectoryquest : public QDialog {
    Q_OBJECT
public:
    // Existence is tested against the working state's drive table and current
    // directory; the refusal goes through its dialog port.
    Tdirectoryquest(Workspace& ws, QWidget* parent = nullptr);

    // The text of `server` after the dialog closed.
    std::string serverText() const;
    // True when "Import!" closed it (with an existing directory).
    bool imported() const { return result() == QDialog::Accepted; }

    QLineEdit* server;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

private:
    void BitBtn1Click();

    Workspace& ws_;
};

}  // namespace vardolin::ui
