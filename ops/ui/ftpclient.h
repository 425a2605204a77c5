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

    Tftpclientform(const vardolin::TftpclientformFields& state, QWidget* parent = nullptr);

    // Shows, refreshes or hides the window as the state holds it, then lets
    // pending window events run so that it repaints during the download.
    // While the window is up, a refresh comes at most every 30 ms; lines
    // added meanwhile are shown by the next one or by a timer soon after.
    void showState();

    QListWidget* lTrace;
    QListWidget* lFiles;  // hidden

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // Adds the lines the list does not show yet; `generation` tells when the
    // list must be filled again from the start.
    void fillList(QListWidget* list, const std::vector<std::string>& lines, std::uint64_t generation,
                  std::uint64_t& shownGeneration);
    const vardolin::TftpclientformFields& state_;
    std::uint64_t traceShown_ = 0, filesShown_ = 0;
    std::uint64_t filesGeneration_ = 0;
    std::size_t filesSize_ = 0;
    qint64 lastPaint_ = 0;  // when the lists were last brought up to date (ms)
    bool flushPending_ = false;
};

}  // namespace vardolin::ui
