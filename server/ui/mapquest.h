// "Network Drive Mapping": the drive letter a mapped server uses itself.
#pragma once

#include <QDialog>

#include <string>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace vardolin::ui {

class Tmapdialog : public QDialog {
    Q_OBJECT
public:
    explicit Tmapdialog(QWidget* parent = nullptr);

    // Puts the local drive letter in question into `sharename` and starts the
    // choice afresh ("Drive Letter", "OK" disabled until a letter is chosen).
    void prepare(const std::string& localLetter);

    // The letter chosen or typed when "OK" closed the dialog (the caller
    // checks that it is a single letter); "dletter" until a choice was made.
    const std::string& dletter() const { return dletter_; }

    QLineEdit* sharename;
    QComboBox* ComboBox1;
    QPushButton* Button1;

private:
    void ComboBox1Change(const QString& text);

    std::string dletter_ = "dletter";
};

}  // namespace vardolin::ui
