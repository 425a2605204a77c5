#include "ops/ui/ftpclient.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QResizeEvent>

#include "core/ui/qtprompter.h"

namespace vardolin::ui {

Tftpclientform::Tftpclientform(const vardolin::Tftpclientform& state, QWidget* parent)
    : QWidget(parent, Qt::Tool), state_(state) {
    setObjectName("ftpclientform");
    setWindowTitle(qs(vardolin::Tftpclientform::kCaption));

    lTrace = new QListWidget(this);
    lTrace->setObjectName("lTrace");
    lTrace->setFrameShape(QFrame::NoFrame);
    lTrace->setSelectionMode(QAbstractItemView::NoSelection);
    lTrace->setFocusPolicy(Qt::NoFocus);
    QPalette pal = lTrace->palette();
    pal.setColor(QPalette::Base, QColor(0xc0, 0xc0, 0xc0));  // silver
    pal.setColor(QPalette::Text, Qt::black);
    lTrace->setPalette(pal);
    lTrace->setAutoFillBackground(true);

    lFiles = new QListWidget(this);
    lFiles->setObjectName("lFiles");
    lFiles->hide();

    resize(kClientWidth, kClientHeight);
    fillList(lTrace, state_.lTrace);
}

void Tftpclientform::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    lTrace->setGeometry(rect());
    // The hidden list keeps 20 pixels from the right and 50 from the bottom.
    const int w = 121, h = 97;
    lFiles->setGeometry(width() - 20 - w, height() - 50 - h, w, h);
}

void Tftpclientform::fillList(QListWidget* list, const std::vector<std::string>& lines) {
    const int have = list->count();
    bool same = have <= int(lines.size());
    for (int i = 0; same && i < have; ++i) same = list->item(i)->text() == qs(lines[size_t(i)]);
    if (!same) list->clear();
    for (size_t i = same ? size_t(have) : 0; i < lines.size(); ++i) list->addItem(qs(lines[i]));
    if (list->count()) list->scrollToItem(list->item(list->count() - 1));
}

void Tftpclientform::showState() {
    fillList(lTrace, state_.lTrace);
    fillList(lFiles, state_.lFiles);
    if (state_.visible && !isVisible()) {
        centerOnScreen(this);
        show();
        raise();
    } else if (!state_.visible && isVisible()) {
        hide();
    }
    QCoreApplication::processEvents();
}

}  // namespace vardolin::ui
