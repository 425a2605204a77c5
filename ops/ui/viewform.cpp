/*
 * Builds a dialog with a text pane above a Close button, all in the constructor; setLines fills
 * the pane afterwards and can be called again, each call replacing the whole text.
 */
#include "ops/ui/viewform.h"

#include <QFont>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/qtprompter.h"

namespace vardolin::ui {

Tviewform::Tviewform(QWidget* parent) : QDialog(parent) {
    setObjectName("viewform");
    setWindowTitle(kCaption);
    setSizeGripEnabled(true);
    setHelpTopic(this, kHelpTopic);

    viewmemo = new QPlainTextEdit(this);
    viewmemo->setObjectName("viewmemo");
    viewmemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    viewmemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewmemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont courier("Courier New");
    // Without Courier New on the system, the hint makes Qt pick another typewriter face, so
    // columns still line up.
    courier.setStyleHint(QFont::TypeWriter);
    courier.setFixedPitch(true);
    viewmemo->setFont(courier);

    CloseBtn = new QPushButton("Close", this);
    CloseBtn->setObjectName("CloseBtn");
    CloseBtn->setDefault(true);
    CloseBtn->setAutoDefault(true);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    // Stretch 1 gives the memo all extra height when the dialog is resized; the button row keeps
    // its own.
    layout->addWidget(viewmemo, 1);
    layout->addLayout(buttons);

    resize(640, 480);
}

void Tviewform::setLines(const std::vector<std::string>& lines) {
    QStringList list;
    list.reserve(int(lines.size()));
    for (const auto& l : lines) list << qs(l);
    // Breaks go only between lines: "a", "", "b" becomes "a\n\nb", and an empty list clears the
    // memo.
    viewmemo->setPlainText(list.join('\n'));
}

}  // namespace vardolin::ui
