/*
 * Shows the working state of a Workspace in read-only windows, a column of names beside the
 * contents of the chosen one. Each Entry pairs a name with a function that reads the live data, so
 * the window keeps no copy of its own. Showing or activating the window calls reload, which
 * rebuilds the names and then has showEntry fetch the items of the current row. The two derived
 * windows only supply their entries, and Tcreateprimary also acts on being closed. The entries
 * refer into the Workspace, which must therefore outlive the windows.
 */
#include "zones/ui/bgdata.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>

#include "core/ui/qtprompter.h"
#include "core/workspace.h"
#include "zones/zonetree.h"

namespace vardolin::ui {

namespace {

using Entry = DataListWindow::Entry;

// Capturing the reference parameter by reference binds the lambda to the caller's list itself, so
// it stays usable after this function returns, for as long as that list exists. Each call copies
// the list as it is at that moment.
Entry list(const char* name, const std::vector<std::string>& v) {
    return {name, [&v] { return v; }, true};
}
Entry list(const char* name, const TextList& v) {
    return {name, [&v] { return v.strings(); }, true};
}
Entry list(const char* name, const ShownList& v) {
    return {name, [&v] { return v.strings(); }, true};
}
// A single text is wrapped as a one-item vector so that showEntry can treat it like a list; the
// false keeps reload from putting a count after its name.
Entry text(const char* name, const std::string& t) {
    return {name, [&t] { return std::vector<std::string>{t}; }, false};
}

}  // namespace

DataListWindow::DataListWindow(const char* objectName, const QString& caption, std::vector<Entry> entries,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), entries_(std::move(entries)) {
    setObjectName(objectName);
    setWindowTitle(caption);
    names = new QListWidget(this);
    names->setObjectName("names");
    names->setMinimumWidth(220);
    contents = new QPlainTextEdit(this);
    contents->setObjectName("contents");
    contents->setReadOnly(true);
    contents->setLineWrapMode(QPlainTextEdit::NoWrap);
    contents->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    contents->setMinimumWidth(480);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(names);
    layout->addWidget(contents, 1);
    resize(760, 480);
    connect(names, &QListWidget::currentRowChanged, this, &DataListWindow::showEntry);
}

// Rebuilds the names because the counts in them may have changed, keeping the user's row. Signals
// are blocked meanwhile, as clear and setCurrentRow would each run showEntry; the one call at the
// end does it instead, even when the row number is unchanged.
void DataListWindow::reload() {
    const int row = names->currentRow();
    names->blockSignals(true);
    names->clear();
    for (const Entry& e : entries_) {
        // A list named nameservers with three items appears as "nameservers (3)".
        if (e.isList) names->addItem(QString("%1 (%2)").arg(e.name).arg(qulonglong(e.items().size())));
        else names->addItem(e.name);
    }
    // Before the first load there is no current row (-1), so the first entry is chosen. Later the
    // old row is still valid, since entries_ keeps its length after construction.
    names->setCurrentRow(row >= 0 ? row : 0);
    names->blockSignals(false);
    showEntry(names->currentRow());
}

void DataListWindow::showEntry(int row) {
    // Qt reports -1 when no row is current; the sign is tested before the cast to an unsigned
    // type.
    if (row < 0 || size_t(row) >= entries_.size()) {
        contents->clear();
        return;
    }
    std::string all;
    // Every item gets its own line end, so the items "a" and "b" become "a\nb\n", and an empty
    // text still shows as one blank line.
    for (const std::string& item : entries_[size_t(row)].items()) {
        all += item;
        all += '\n';
    }
    contents->setPlainText(qs(all));
}

void DataListWindow::showEvent(QShowEvent* e) {
    reload();
    QWidget::showEvent(e);
}

void DataListWindow::changeEvent(QEvent* e) {
    // Qt sends ActivationChange on losing the activation as well as on gaining it; only the gain
    // needs fresh data.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) reload();
    QWidget::changeEvent(e);
}

// The entries are built by a lambda called on the spot, because the base class needs them before
// ws_ is initialised; for that reason it captures the parameter ws and not the member.
Tcreateprimary::Tcreateprimary(Workspace& ws, QWidget* parent)
    : DataListWindow(
          "createprimary", "1 - Background Data Form 1 - DO NOT MODIFY",
          [&ws] {
              auto& z = ws.createprimary;
              return std::vector<Entry>{
                  text("dnsname", z.dnsname),
                  list("sourceofauth", z.sourceofauth),
                  list("soadisplay", z.soadisplay),
                  list("nameservers", z.nameservers),
                  list("nameserversdisplay", z.nameserversdisplay),
                  list("mailservers", z.mailservers),
                  list("mailserversdisplay", z.mailserversdisplay),
                  list("hostaddrs", z.hostaddrs),
                  list("hostaddrsdisplay", z.hostaddrsdisplay),
                  list("aliases", z.aliases),
                  list("aliasesdisplay", z.aliasesdisplay),
                  list("responsible", z.responsible),
                  list("responsibledisplay", z.responsibledisplay),
                  list("textfiles", z.textfiles),
                  list("textfilesdisplay", z.textfilesdisplay),
                  text("nameserverindex", z.nameserverindex),
                  text("mailserverindex", z.mailserverindex),
                  text("hostaddrindex", z.hostaddrindex),
                  text("aliasesindex", z.aliasesindex),
                  text("responsibleindex", z.responsibleindex),
                  text("hostall", z.hostall),
                  text("nameall", z.nameall),
                  text("mailall", z.mailall),
                  text("aliasnamall", z.aliasnamall),
                  text("aliasptall", z.aliasptall),
                  list("reversesoa", z.reversesoa),
                  list("reversens", z.reversens),
                  list("reverseaddr", z.reverseaddr),
                  list("reverseaddrtemp", z.reverseaddrtemp),
              };
          }(),
          parent),
      ws_(ws) {}

// Closing has an effect on the data, not only on the window: the logic's cleanup runs first, then
// the base class handles the event.
void Tcreateprimary::closeEvent(QCloseEvent* e) {
    CloseBackgroundDataForm(ws_);
    DataListWindow::closeEvent(e);
}

Tmaindata::Tmaindata(Workspace& ws, QWidget* parent)
    : DataListWindow(
          "maindata", "maindata",
          [&ws] {
              auto& md = ws.maindata;
              std::vector<Entry> v{
                  list("primdns", md.primdns),
                  list("primfiles", md.primfiles),
                  list("primdnssort", md.primdnssort),
                  list("primfilesort", md.primfilesort),
                  list("secdns", md.secdns),
                  list("secfiles", md.secfiles),
                  list("secdnssort", md.secdnssort),
                  list("secfilesort", md.secfilesort),
                  text("primfilename", md.primfilename),
                  text("primdnsname", md.primdnsname),
                  text("secdnsname", md.secdnsname),
                  text("secipaddr", md.secipaddr),
                  text("tobelname", md.tobelname),
                  text("tobeloaded", md.tobeloaded),
                  text("firstzone", md.firstzone),
                  text("datapath", md.datapath),
                  text("defaultos", md.defaultos),
                  list("reverseignore", md.reverseignore),
                  text("stealth", md.stealth),
                  text("xcoord", md.xcoord),
                  text("ycoord", md.ycoord),
                  text("fileclick", md.fileclick),
                  text("typeclick", md.typeclick),
                  text("zoneclick", md.zoneclick),
              };
              // The server table holds records instead of plain texts, so each row is joined into
              // one line, key, two spaces, path. isList keeps its default of true, which gives
              // this entry a count too.
              v.push_back({"StringGrid1", [&md] {
                               std::vector<std::string> rows;
                               for (const auto& r : md.StringGrid1) rows.push_back(r.key + "  " + r.path);
                               return rows;
                           }});
              return v;
          }(),
          parent) {}

}  // namespace vardolin::ui
