// The two background data forms shown by the hidden "X" button: the loaded
// zone and working lists (Tcreateprimary) and the catalogue (Tmaindata), as
// ordinary read-only windows for inspecting the working state.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QListWidget;
class QPlainTextEdit;

namespace vardolin {
struct Workspace;
}

namespace vardolin::ui {

// A list of named texts and lists on the left, the chosen one's items on the
// right, read afresh whenever the window is shown or activated.
class DataListWindow : public QWidget {
    Q_OBJECT
public:
    struct Entry {
        QString name;
        std::function<std::vector<std::string>()> items;
        bool isList = true;  // false: a single text
    };

    DataListWindow(const char* objectName, const QString& caption, std::vector<Entry> entries, QWidget* parent);

    void reload();

    QListWidget* names;
    QPlainTextEdit* contents;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void showEntry(int row);
    std::vector<Entry> entries_;
};

// "1 - Background Data Form 1 - DO NOT MODIFY". Closing it empties every list
// of the loaded zone and the reverse generator's working lists.
class Tcreateprimary : public DataListWindow {
    Q_OBJECT
public:
    explicit Tcreateprimary(Workspace& ws, QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    Workspace& ws_;
};

// The catalogue form: zone lists, selections, server table, active server.
class Tmaindata : public DataListWindow {
    Q_OBJECT
public:
    explicit Tmaindata(Workspace& ws, QWidget* parent = nullptr);
};

}  // namespace vardolin::ui
