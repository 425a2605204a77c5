// "Vardolin Datafile Viewer" (Tviewform): shows the server's database dump or
// statistics in a memo that may be typed into but is never saved. Made for
// every viewing and destroyed when closed.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace vardolin::ui {

class Tviewform : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "Vardolin Datafile Viewer";
    static constexpr int kHelpTopic = 1075;

    explicit Tviewform(QWidget* parent = nullptr);

    // Replaces the memo's lines.
    void setLines(const std::vector<std::string>& lines);

    QPlainTextEdit* viewmemo;
    QPushButton* CloseBtn;  // "Close", the default button
};

}  // namespace vardolin::ui
