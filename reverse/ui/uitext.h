// Small helpers shared by the windows of the secondary-zone and reverse-mapping
// subsystem: text conversion between the logic's byte strings and Qt, and
// placing a window in the middle of its screen.
#pragma once

#include <QGuiApplication>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <string>
#include <string_view>

namespace vardolin::revui {

inline QString toQ(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
inline std::string fromQ(const QString& text) { return text.toStdString(); }

// Moves a window to the centre of its screen (the primary screen when it has none yet).
inline void centreOnScreen(QWidget* w) {
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize size = w->isVisible() ? w->frameGeometry().size() : w->sizeHint().expandedTo(w->size());
    w->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

}  // namespace vardolin::revui
