// The FTP window (Tftpclientform): a small tool window centred on the screen
// that shows the conversation of a root cache download line by line, and a
// hidden list of directory entries.
#pragma once

#include <QWidget>

#include "ops/rootcache.h"

class QListWidget;

namespace vardolin::ui {

class Tftpclientform : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 359;
    static constexpr int kClientHeight = 286;

    Tftpclientform(const vardolin::Tftpclientform& state, QWidget* parent = nullptr);

    // Shows, refreshes or hides the window as the state holds it, then lets
    // pending window events run so that it repaints during the download.
    void showState();

    QListWidget* lTrace;
    QListWidget* lFiles;  // hidden

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void fillList(QListWidget* list, const std::vector<std::string>& lines);
    const vardolin::Tftpclientform& state_;
};

}  // namespace vardolin::ui
