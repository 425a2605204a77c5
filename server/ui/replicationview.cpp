/*
 * Builds a dialog with a summary line and a table of zone serials, and fills both from one
 * replication check. The first show event queues refresh(), which waits for the check to finish,
 * hands the result to showReport() and then keeps it in report_. The Refresh button takes the same
 * path, so the table is rebuilt from the new answers each time. The workspace is held by reference
 * and has to outlive the dialog.
 */
#include "server/ui/replicationview.h"

#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/ui/qtprompter.h"

namespace vardolin::ui {

namespace {

constexpr std::chrono::milliseconds kAskFor{3000};

}  // namespace

ReplicationView::ReplicationView(Workspace& ws, QWidget* parent) : QDialog(parent), ws_(ws) {
    setObjectName("replication");
    setWindowTitle("Replication");
    summary = new QLabel(this);
    summary->setObjectName("summary");
    summary->setWordWrap(true);
    table = new QTableWidget(this);
    table->setObjectName("table");
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    refreshbtn = new QPushButton("Refresh", this);
    refreshbtn->setObjectName("refreshbtn");
    // Without this, Refresh would take over as the default button when focused; Enter is meant to
    // stay with Close.
    refreshbtn->setAutoDefault(false);
    closebtn = new QPushButton("Close", this);
    closebtn->setObjectName("closebtn");
    closebtn->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(refreshbtn);
    buttons->addWidget(closebtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary);
    layout->addWidget(table, 1);
    layout->addLayout(buttons);
    resize(720, 420);

    connect(refreshbtn, &QPushButton::clicked, this, &ReplicationView::refresh);
    connect(closebtn, &QPushButton::clicked, this, &QDialog::accept);
}

void ReplicationView::refresh() {
    const QString title =
        ws_.maindata.tobelname.empty() ? QString("Replication") : "Replication - " + qs(ws_.maindata.tobelname);
    setWindowTitle(title);
    summary->setText("Asking the servers...");
    // Pending events are still handled during the wait, so the button stays off until the check
    // returns.
    refreshbtn->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The answers are awaited for a few seconds at most; the window keeps
    // drawing meanwhile.
    ReplicationReport r =
        CheckReplication(ws_, kAskFor, [] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    QApplication::restoreOverrideCursor();
    refreshbtn->setEnabled(true);
    showReport(r);
    // Moved last, because showReport() has to read r before it is emptied.
    report_ = std::move(r);
}

void ReplicationView::showReport(const ReplicationReport& r) {
    summary->setText(qs(ReplicationSummary(r)));
    // clear() removes items and headers but keeps the dimensions, so both counts are set again
    // below.
    table->clear();
    QStringList headers{"Zone", "Zone file serial"};
    for (const auto& s : r.servers) headers << qs(s);
    table->setColumnCount(headers.size());
    table->setHorizontalHeaderLabels(headers);
    table->setRowCount(int(r.rows.size()));
    const QBrush good(QColor(0xd8, 0xf0, 0xd8)), bad(QColor(0xf8, 0xd8, 0xd0));
    for (int i = 0; i < int(r.rows.size()); ++i) {
        const ReplicationRow& row = r.rows[size_t(i)];
        table->setItem(i, 0, new QTableWidgetItem(qs(row.zone)));
        table->setItem(i, 1,
                       new QTableWidgetItem(row.fileSerial ? QString::number(*row.fileSerial) : QString("unreadable")));
        // Server s fills column s + 2, after zone and file serial: with two servers, columns 2 and
        // 3.
        for (size_t s = 0; s < row.served.size(); ++s) {
            auto* cell = new QTableWidgetItem(qs(ReplicationCellText(row, row.served[s])));
            cell->setBackground(ServesCurrentSerial(row, row.served[s]) ? good : bad);
            table->setItem(i, int(s) + 2, cell);
        }
    }
    table->resizeColumnsToContents();
}

void ReplicationView::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (asked_) return;
    asked_ = true;
    // The zero timer lets the show event finish first; the blocking check then starts from the
    // event loop.
    QTimer::singleShot(0, this, &ReplicationView::refresh);
}

}  // namespace vardolin::ui
