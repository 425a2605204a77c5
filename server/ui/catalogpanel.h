// The catalog zone settings of the active server, on the "Addl Properties"
// tab: publish a catalog zone of its primary zones to the listed secondaries,
// or follow the catalog zone of a primary. "Apply" stores them (and writes
// named.conf again); showing the group, a boot-file load, or refresh(), reads
// them anew.
#pragma once

#include <QGroupBox>

#include "core/workspace.h"
#include "server/catalog.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace vardolin::ui {

class BootOptionsPanel;

class CatalogPanel : public QGroupBox {
    Q_OBJECT
public:
    // With `bootOptions`, every boot-file load (which fills that editor)
    // also shows the newly loaded server's settings here.
    explicit CatalogPanel(Workspace& ws, BootOptionsPanel* bootOptions = nullptr, QWidget* parent = nullptr);

    // The settings as the controls show them.
    CatalogSettings state() const;

    QCheckBox* publish;        // "Publish a catalog zone"
    QLineEdit* zoneName;       // the catalog zone's name (empty: the default, shown greyed)
    QListWidget* secondaries;  // the secondaries' addresses
    QLineEdit* secondary;      // address to add
    QPushButton* addsecondary;
    QPushButton* delsecondary;
    QCheckBox* follow;      // "Follow a catalog zone"
    QLineEdit* primary;     // the primary's address
    QLineEdit* followZone;  // the primary's catalog zone's name
    QPushButton* apply;     // "Apply"

public slots:
    // The active server's stored settings into the controls.
    void refresh();
    void addsecondaryClick();
    void delsecondaryClick();
    void applyClick();

signals:
    // "Apply" stored the settings.
    void changed();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void showEnabled();
    Workspace& ws_;
};

}  // namespace vardolin::ui
