// "About Vardolin...".
#pragma once

#include <QDialog>

class QPushButton;

namespace vardolin::ui {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    // Set by the constructor; owned by the dialog, so never delete it.
    QPushButton* OKButton;
};

}  // namespace vardolin::ui
