// Replication at a glance: for the active server, each primary zone's serial
// as its file holds it and as the server itself and each of its secondaries
// serve it, asked by SOA query when the window opens and on "Refresh".
#pragma once

#include <QDialog>

#include "core/workspace.h"
#include "server/replication.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace vardolin::ui {

class ReplicationView : public QDialog {
    Q_OBJECT
public:
    explicit ReplicationView(Workspace& ws, QWidget* parent = nullptr);

    QLabel* summary;      // "3 of 4 zones are current on every secondary." and the like
    QTableWidget* table;  // zone, file serial, then one column per server
    QPushButton* refreshbtn;
    QPushButton* closebtn;

    // The last answers shown.
    const ReplicationReport& report() const { return report_; }

public slots:
    // Asks every server again (at most a few seconds) and shows the answers.
    void refresh();

private:
    void showReport(const ReplicationReport& report);

protected:
    // The first showing asks the servers once the window is on screen.
    void showEvent(QShowEvent* e) override;
    Workspace& ws_;
    ReplicationReport report_;
    bool asked_ = false;
};

}  // namespace vardolin::ui
