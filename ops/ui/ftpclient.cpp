#include "ops/ui/ftpclient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QListWidget>
#include <QResizeEvent>
#include <QTimer>

#include "core/ui/qtprompter.h"

namespace vardolin::ui {

Tftpclientform::Tftpclientform(const vardolin::TftpclientformFields& state, QWidget* parent)
    : QWidget(parent, Qt::Tool), state_(state) {
    setObjectName("ftpclientform");
    setWindowTitle(qs(vardolin::TftpclientformFields::kCaption));

    lTrace = new QListWidget(this);
    lTrace->setObjectName("lTrace");
    lTrace->setFrameShape(QFrame::NoFrame);
    lTrace->setSelectionMode(QAbstractItemView::NoSelection);
    lTrace->setFocusPolicy(Qt::NoFocus);
    // Every line is one line of text: the list need not measure each one.
    lTrace->setUniformItemSizes(true);
    QPalette pal = lTrace->palette();
    pal.setColor(QPalette::Base, QColor(0xc0, 0xc0, 0xc0));  // silver
    pal.setColor(QPalette::Text, Qt::black);
    lTrace->setPalette(pal);
    lTrace->setAutoFillBackground(true);

    lFiles = new QListWidget(this);
    lFiles->setObjectName("lFiles");
    lFiles->hide();

    resize(kClientWidth, kClientHeight);
    fillList(lTrace, state_.lTrace, state_.traceGeneration, traceShown_);
}

void Tftpclientform::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    lTrace->setGeometry(rect());
    // The hidden list keeps 20 pixels from the right and 50 from the bottom.
    const int w = 121, h = 97;
    lFiles->setGeometry(width() - 20 - w, height() - 50 - h, w, h);
}

void Tftpclientform::fillList(QListWidget* list, const std::vector<std::string>& lines, std::uint64_t generation,
                              std::uint64_t& shownGeneration) {
    // Only what is new is added: the cost of a line does not grow with the
    // lines before it.
    if (generation != shownGeneration || size_t(list->count()) > lines.size()) {
        list->clear();
        shownGeneration = generation;
    }
    const size_t have = size_t(list->count());
    if (have == lines.size()) return;
    QStringList added;
    added.reserve(int(lines.size() - have));
    for (size_t i = have; i < lines.size(); ++i) added << qs(lines[i]);
    list->addItems(added);
    list->scrollToBottom();
}

void Tftpclientform::showState() {
    const bool show = state_.visible && !isVisible();
    const bool hideNow = !state_.visible && isVisible();
    // Lines may come much faster than a window can show them: while it is up,
    // the lists take what is new at most every 30 ms, and a timer brings the
    // rest should no more lines follow for a while.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (isVisible() && !hideNow && now - lastPaint_ < 30) {
        if (!flushPending_) {
            flushPending_ = true;
            QTimer::singleShot(30, this, [this] {
                flushPending_ = false;
                showState();
            });
        }
        return;
    }
    lastPaint_ = now;

    fillList(lTrace, state_.lTrace, state_.traceGeneration, traceShown_);
    // The directory entries are only ever collected anew or added to.
    if (state_.lFiles.size() < filesSize_) ++filesGeneration_;
    filesSize_ = state_.lFiles.size();
    fillList(lFiles, state_.lFiles, filesGeneration_, filesShown_);
    if (show) {
        centerOnScreen(this);
        QWidget::show();
        raise();
    } else if (hideNow) {
        hide();
    }
    QCoreApplication::processEvents();
}

}  // namespace vardolin::ui
