/*
 * Shows the progress of a long run in a small window that does not block. Each showState() call
 * replaces all the texts and the bar position, and brings the window up if it is hidden.
 */
#include "server/ui/mapprocform.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>

namespace vardolin::ui {

// With CustomizeWindowHint only the listed decorations are requested: a title bar, but no close
// button.
Tmapprocess::Tmapprocess(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("mapprocess");
    setWindowTitle("Processing...");

    Label1 = new QLabel("Dialog", this);
    Label1->setObjectName("Label1");
    QFont head = Label1->font();
    head.setBold(true);
    Label1->setFont(head);
    stage = new QLabel(this);
    stage->setObjectName("stage");
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    // Positions are expected within 0 to 100; QProgressBar ignores a value outside its range and
    // keeps the last one.
    ProgressBar1->setRange(0, 100);
    processing = new QLabel(this);
    processing->setObjectName("processing");

    auto* layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0, 1, 2);
    layout->addWidget(new QLabel("Current Stage:", this), 1, 0);
    layout->addWidget(stage, 1, 1);
    layout->addWidget(ProgressBar1, 2, 0, 1, 2);
    layout->addWidget(new QLabel("Processing: ", this), 3, 0);
    layout->addWidget(processing, 3, 1);
    layout->setColumnStretch(1, 1);
    setFixedWidth(380);
}

void Tmapprocess::showState(const Prompter::MapProcess& s) {
    Label1->setText(qs(s.label1));
    stage->setText(qs(s.stage));
    processing->setText(qs(s.processing));
    ProgressBar1->setValue(s.position);
    // Sizing and centring happen only when the window appears, so later updates leave it where the
    // user moved it.
    if (!isVisible()) {
        adjustSize();
        centerOnScreen(this);
        show();
    }
    raise();
}

}  // namespace vardolin::ui
