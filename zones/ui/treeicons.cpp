#include "zones/ui/treeicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace vardolin::ui {

namespace {

constexpr int kSize = 16;

QPixmap canvas() {
    QPixmap pm(kSize, kSize);
    pm.fill(Qt::transparent);
    return pm;
}

// A globe: the zone.
QPixmap globe() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(1.5, 1.5, 13, 13);
    p.setPen(QPen(QColor(20, 60, 140), 1));
    p.setBrush(QColor(90, 150, 230));
    p.drawEllipse(r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(230, 240, 255), 0.9));
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    return pm;
}

// A folder: a category of records.
QPixmap folder() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 110, 20), 1));
    p.setBrush(QColor(245, 200, 80));
    QPainterPath tab;
    tab.moveTo(1.5, 4.5);
    tab.lineTo(1.5, 2.5);
    tab.lineTo(6.5, 2.5);
    tab.lineTo(7.5, 4.5);
    tab.closeSubpath();
    p.drawPath(tab);
    p.drawRect(QRectF(1.5, 4.5, 13, 9));
    return pm;
}

// A sheet with lines: one record.
QPixmap sheet() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRect(3, 1, 10, 14));
    p.setPen(QPen(QColor(60, 110, 60), 1));
    for (int y = 4; y <= 12; y += 3) p.drawLine(5, y, 11, y);
    return pm;
}

// A grey sheet with a padlock: a line kept as the file has it, not edited.
QPixmap lockedSheet() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setPen(QPen(QColor(120, 120, 120), 1));
    p.setBrush(QColor(236, 236, 236));
    p.drawRect(QRect(2, 1, 10, 14));
    p.setPen(QPen(QColor(150, 150, 150), 1));
    for (int y = 4; y <= 10; y += 3) p.drawLine(4, y, 10, y);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(110, 80, 20), 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(9.5, 6.5, 4, 5), 0, 180 * 16);
    p.setPen(QPen(QColor(110, 80, 20), 1));
    p.setBrush(QColor(230, 170, 40));
    p.drawRect(QRectF(8.5, 9.5, 6, 5));
    return pm;
}

// Not used by the primary tree.
QPixmap dot() {
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(140, 140, 140));
    p.drawEllipse(QRectF(5, 5, 6, 6));
    return pm;
}

}  // namespace

QIcon zoneTreeImage(int index) {
    // Made once and kept to the end of the process: pixmaps must not outlive
    // the application object in a static destructor.
    static const auto* images =
        new std::array<QIcon, 5>{QIcon(globe()), QIcon(dot()), QIcon(folder()), QIcon(sheet()), QIcon(lockedSheet())};
    if (index < 0 || index >= int(images->size())) return {};
    return (*images)[size_t(index)];
}

}  // namespace vardolin::ui
