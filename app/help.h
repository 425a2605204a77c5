// The help pages: one HTML page per topic number, shown in a browser window.
// F1 anywhere opens the topic of the focused control (or of its nearest parent
// that carries one), the contents page when none does.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QTextBrowser;
class QWidget;

namespace vardolin::ui {

enum HelpTopic {
    kHelpContents = 1000,  // "Vardolin Help"
    kHelpAdminEmail = 1002,
    kHelpServerDomain = 1003,
    kHelpServerInfo = 1010,
    kHelpServerSelector = 1011,
    kHelpServerFunctions = 1012,
    kHelpServerGrids = 1013,
    kHelpDomainEdit = 1020,
    kHelpAddlProperties = 1030,
    kHelpRegistration = 1040,
    kHelpUtilities = 1050,
    kHelpSetup = 1060,
    kHelpWizardDefaults = 1061,
    kHelpSoaDefaults = 1062,
    kHelpAdministrator = 1063,
    kHelpMailSettings = 1064,
    kHelpDriveLetters = 1065,
    kHelpWindowsDir = 1090,
    kHelpDriveMapping = 1091,
};

class HelpSystem : public QObject {
    Q_OBJECT
public:
    explicit HelpSystem(QObject* parent = nullptr);
    ~HelpSystem() override;

    // The folder of the pages: the first of `preferred`/help, the program's
    // folder/help and the source tree's help folder that holds the contents page.
    void locatePages(const QString& preferred);
    const QString& folder() const { return folder_; }

    // The page file of a topic ("topic1091.html").
    static QString pageName(int topic);

    // Opens a topic; unknown topics open the contents page.
    void showTopic(int topic);
    int shownTopic() const { return shown_; }
    QWidget* window() const;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString folder_;
    QPointer<QWidget> window_;
    QTextBrowser* browser_ = nullptr;
    int shown_ = 0;
};

}  // namespace vardolin::ui
