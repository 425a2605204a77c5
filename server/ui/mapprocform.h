// "Processing...": the progress window of the server imports and the reverse
// mapping run. Shown without blocking; callers let window events run after
// each change.
#pragma once

#include <QWidget>

#include "core/ui/qtprompter.h"

class QLabel;
class QProgressBar;

namespace vardolin::ui {

class Tmapprocess : public QWidget, public MapProcessView {
    Q_OBJECT
public:
    explicit Tmapprocess(QWidget* parent = nullptr);

    // MapProcessView
    void showState(const Prompter::MapProcess& state) override;
    void hideWindow() override { hide(); }

    QLabel* Label1;
    QLabel* stage;
    QProgressBar* ProgressBar1;
    QLabel* processing;
};

}  // namespace vardolin::ui
