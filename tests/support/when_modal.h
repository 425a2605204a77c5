// For window tests: acting on a modal window once it is open, so that a test
// can answer a dialog that its own call brings up and waits on.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace vardolin::testing {

// Runs `act` on the modal window as soon as one is open.
inline void whenModal(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act] {
        if (QWidget* w = QApplication::activeModalWidget()) act(w);
        else whenModal(act);
    });
}

}  // namespace vardolin::testing
