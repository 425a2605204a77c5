/*
 * Puts one question to the user and returns the row picked, blocking the caller in a nested event
 * loop until the dialog is accepted. askFor fills the widgets afresh each time, so nothing carries
 * over from an earlier question. Closing is refused in closeEvent and by the empty reject, which
 * leaves OK and a double-click as the user's ways to finish.
 */
#include "reverse/ui/revquest.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "reverse/ui/uitext.h"

namespace vardolin::revui {

Treversequest::Treversequest(QWidget* parent) : QDialog(parent, kNoTitleButtons) {
    setObjectName("reversequest");
    setWindowTitle(toQ(kCaption));
    setModal(true);

    ipname = new QLabel(this);
    ipname->setObjectName("ipname");
    QFont bold = ipname->font();
    bold.setBold(true);
    ipname->setFont(bold);
    ipname->setTextInteractionFlags(Qt::TextSelectableByMouse);

    Label1 = new QLabel(toQ(kText1), this);
    Label1->setObjectName("Label1");
    Label1->setWordWrap(true);
    Label2 = new QLabel(toQ(kText2), this);
    Label2->setObjectName("Label2");
    Label2->setWordWrap(true);

    revcheck = new QListWidget(this);
    revcheck->setObjectName("revcheck");
    revcheck->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the list's size hint follow its entries, which the adjustSize call in askFor relies on.
    revcheck->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    revcheck->setMinimumHeight(80);

    BitBtn1 = new QPushButton("OK", this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn1->setMinimumWidth(90);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ipname);
    layout->addWidget(Label1);
    layout->addSpacing(4);
    layout->addWidget(Label2);
    layout->addWidget(revcheck, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(BitBtn1);
    row->addStretch(1);
    layout->addLayout(row);
    setMinimumWidth(440);

    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    // A double-click on a name confirms it.
    connect(revcheck, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

// Ignoring the event keeps the window open; the base class is not called.
void Treversequest::closeEvent(QCloseEvent* e) { e->ignore(); }

std::optional<int> Treversequest::askFor(std::string_view address, const std::vector<std::string>& names) {
    ipname->setText(toQ(address));
    revcheck->clear();
    for (const std::string& n : names) revcheck->addItem(toQ(n));
    // Clears the current row as well as the highlight, so pressing OK without a choice gives
    // nullopt and not row 0.
    revcheck->setCurrentRow(-1, QItemSelectionModel::Clear);
    revcheck->clearSelection();
    // Size before position: centring needs the final size, which depends on the names just added.
    adjustSize();
    centreOnScreen(this);

    // The normal cursor while the question is open; the run's hourglass again
    // once it is answered.
    const bool overridden = QApplication::overrideCursor() != nullptr;
    // Override cursors form a stack. The arrow is pushed over the hourglass and popped afterwards,
    // and only if there was one to cover, so pushes and pops stay balanced.
    if (overridden) QApplication::setOverrideCursor(Qt::ArrowCursor);
    exec();
    if (overridden) QApplication::restoreOverrideCursor();

    const auto selected = revcheck->selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    // The row is returned, not the text, so equal names stay distinct: the second of two entries
    // gives 1.
    return revcheck->row(selected.front());
}

std::optional<int> showReverseQuestion(std::string_view address, const std::vector<std::string>& names) {
    // Without an active window the parent is null and the dialog stands alone.
    Treversequest dialog(QApplication::activeWindow());
    return dialog.askFor(address, names);
}

}  // namespace vardolin::revui
