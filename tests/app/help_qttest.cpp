// The help pages against the topics the windows ask for: every topic number
// set on a control anywhere in the sources has a page of its own that says
// more than its title, the help window finds it, and every field of the
// primary zone wizard opens the page of its own wizard page.
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStackedWidget>
#include <QTest>

#include "app/help.h"
#include "core/ui/qtprompter.h"
#include "core/workspace.h"
#include "tests/support/scripted_prompter.h"
#include "zones/ui/newprimfile.h"
#include "zones/ui/wizprimzone.h"

using namespace vardolin;

namespace {

// The source tree: the folder above the installed help pages.
QString sourceRoot() { return QDir(QStringLiteral(VARDOLIN_HELP_DIR "/..")).absolutePath(); }

// The program's own sources (tests, build folders and tools left out).
QMap<QString, QString> programSources() {
    QMap<QString, QString> out;
    const QStringList folders = {"app", "core",         "server",  "zones",    "reverse", "admin",
                                 "ops", "registration", "netutil", "platform", "cli"};
    for (const QString& folder : folders) {
        QDirIterator it(QDir(sourceRoot()).filePath(folder), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly)) out.insert(f.fileName(), QString::fromUtf8(f.readAll()));
        }
    }
    return out;
}

struct Collected {
    QMap<int, QStringList> topics;  // topic -> where it is set
    QStringList unresolved;         // arguments whose number could not be found
};

// The numbers a constant stands for in one source text: a plain constant, an
// enum value or an array of numbers.
QList<int> definedIn(const QString& text, const QString& name) {
    const QRegularExpression def("\\b" + QRegularExpression::escape(name) +
                                 R"(\s*(?:\[\s*\d*\s*\])?\s*=\s*\{?\s*(\d+(?:\s*,\s*\d+)*)\s*\}?)");
    const auto m = def.match(text);
    QList<int> out;
    if (m.hasMatch())
        for (const QString& num : m.captured(1).split(',')) out << num.trimmed().toInt();
    return out;
}

// Every topic given to setHelpTopic: a number or a named constant. A constant
// is looked up where it is in scope: in the class its name is qualified with,
// else in the file itself, then in the files of the same name (its header),
// then anywhere, and it must stand for one thing there.
Collected collectTopics() {
    const QMap<QString, QString> sources = programSources();
    const auto baseOf = [](const QString& path) { return QFileInfo(path).completeBaseName(); };

    Collected c;
    static const QRegularExpression call(R"((?<!void )\bsetHelpTopic\s*\(\s*[^;]*?,\s*([^;]+?)\s*\)\s*;)");
    for (auto it = sources.begin(); it != sources.end(); ++it) {
        const QString where = QFileInfo(it.key()).fileName();
        auto calls = call.globalMatch(it.value());
        while (calls.hasNext()) {
            const QString arg = calls.next().captured(1);
            bool isNumber = false;
            const int n = arg.toInt(&isNumber);
            if (isNumber) {
                c.topics[n] << where;
                continue;
            }
            // "vardolin::TadvancedaddFields::kHelpTopic", "kPageHelpTopic[i]": the class and the name.
            const QString qualified = arg.section('[', 0, 0).trimmed();
            const QString name = qualified.section("::", -1);
            const QString owner = qualified.section("::", -2, -2);

            QList<QStringList> tiers;  // the files to look in, nearest first
            if (!owner.isEmpty() && owner.at(0).isUpper()) {
                const QRegularExpression cls("\\b(?:class|struct)\\s+" + QRegularExpression::escape(owner) +
                                             "\\b[^;]*\\{");
                QStringList files;
                for (auto s = sources.begin(); s != sources.end(); ++s)
                    if (cls.match(s.value()).hasMatch()) files << s.key();
                tiers << files;
            } else {
                tiers << QStringList{it.key()};
                QStringList same, rest;
                for (auto s = sources.begin(); s != sources.end(); ++s)
                    (baseOf(s.key()) == baseOf(it.key()) ? same : rest) << s.key();
                tiers << same << rest;
            }
            QSet<QList<int>> found;
            for (const QStringList& files : tiers) {
                for (const QString& f : files)
                    if (const QList<int> v = definedIn(sources[f], name); !v.isEmpty()) found.insert(v);
                if (!found.isEmpty()) break;
            }
            if (found.size() != 1) {
                c.unresolved << where + ": " + arg;
                continue;
            }
            for (int topic : *found.begin()) c.topics[topic] << where;
        }
    }
    return c;
}

// The page's text without its markup, its title heading and the link back to
// the contents.
QString pageBody(const QString& html) {
    QString s = html;
    s.remove(QRegularExpression("<head>.*</head>", QRegularExpression::DotMatchesEverythingOption));
    s.remove(QRegularExpression("<h1>.*</h1>", QRegularExpression::DotMatchesEverythingOption));
    s.remove(QRegularExpression(R"(<a href="topic1000.html">Vardolin Help</a>)"));
    s.remove(QRegularExpression("<[^>]*>"));
    return s.simplified();
}

QString pageFile(int topic) { return QDir(VARDOLIN_HELP_DIR).filePath(ui::HelpSystem::pageName(topic)); }

QString readPage(int topic) {
    QFile f(pageFile(topic));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

}  // namespace

class HelpTest : public QObject {
    Q_OBJECT

private slots:
    void everyTopicSetOnAControlHasAPageWithContent() {
        const Collected c = collectTopics();
        QVERIFY2(c.unresolved.isEmpty(), qPrintable("topics not found: " + c.unresolved.join(", ")));
        // A few windows known to set topics, so that the collection itself is seen to work.
        for (int expected : {1001, 1075, 1076, 1091, 1092, 1080, 1084, int(ui::kHelpUtilities)})
            QVERIFY2(c.topics.contains(expected), qPrintable(QString("topic %1 not collected").arg(expected)));

        ui::HelpSystem help;
        QCOMPARE(help.folder(), QDir(VARDOLIN_HELP_DIR).absolutePath());
        for (auto it = c.topics.begin(); it != c.topics.end(); ++it) {
            const int topic = it.key();
            const QString where = it.value().join(", ");
            const QString html = readPage(topic);
            QVERIFY2(!html.isEmpty(), qPrintable(QString("no page for topic %1 (%2)").arg(topic).arg(where)));
            QVERIFY2(html.contains("<h1>"), qPrintable(QString("page %1 has no title").arg(topic)));
            const QStringList words = pageBody(html).split(' ', Qt::SkipEmptyParts);
            QVERIFY2(words.size() >= 30,
                     qPrintable(QString("page %1 (%2) says only: %3").arg(topic).arg(where).arg(words.join(' '))));
            // The help window opens the page itself, not the contents in its place.
            help.showTopic(topic);
            QCOMPARE(help.shownTopic(), topic);
            QVERIFY(help.window()->isVisible());
        }
    }

    void pagesLinkOnlyToPagesThatExist() {
        static const QRegularExpression link(R"re(href="(topic\d+\.html)")re");
        const QDir dir(VARDOLIN_HELP_DIR);
        for (const QString& name : dir.entryList({"topic*.html"}, QDir::Files)) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::ReadOnly));
            auto links = link.globalMatch(QString::fromUtf8(f.readAll()));
            while (links.hasNext()) {
                const QString target = links.next().captured(1);
                QVERIFY2(dir.exists(target), qPrintable(name + " links to missing " + target));
            }
        }
    }

    void everyZoneWizardFieldOpensItsOwnPage() {
        testing::ScriptedPrompter prompter;
        Workspace ws(prompter);
        vardolin::TcreatenewprimFields createState;
        ui::Tcreatenewprim create(ws, createState);
        vardolin::TprimarywizFields state;
        ui::Tprimarywiz wizard(ws, state, create, nullptr);

        QSet<int> pageTopics;
        for (QWidget* page : wizard.pages) {
            const auto fields = page->findChildren<QLineEdit*>();
            QVERIFY(!fields.isEmpty());
            const int topic = ui::helpTopicOf(fields.first());
            QVERIFY2(topic != 0 && topic != ui::kHelpContents, qPrintable(page->objectName()));
            for (QLineEdit* e : fields) QCOMPARE(ui::helpTopicOf(e), topic);  // one page per wizard page
            QVERIFY2(QFileInfo::exists(pageFile(topic)), qPrintable(QString("no page %1").arg(topic)));
            // The page is about its own wizard page.
            static const QRegularExpression h1("<h1>(.*)</h1>");
            const QString title = h1.match(readPage(topic)).captured(1);
            QVERIFY2(title.endsWith(page->objectName()), qPrintable(QString("page %1: %2").arg(topic).arg(title)));
            pageTopics.insert(topic);
        }
        QCOMPARE(pageTopics.size(), int(wizard.pages.size()));

        // F1 in a field of the page shown opens that page's help.
        ui::HelpSystem help;
        qApp->installEventFilter(&help);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        wizard.Notebook1->setCurrentWidget(wizard.pages[2]);
        wizard.nameservers[1]->setFocus();
        QTest::keyClick(wizard.nameservers[1], Qt::Key_F1);
        QCOMPARE(help.shownTopic(), ui::helpTopicOf(wizard.pages[2]));
        QVERIFY(help.shownTopic() != ui::helpTopicOf(wizard.pages[0]));
        qApp->removeEventFilter(&help);
    }
};

QTEST_MAIN(HelpTest)
#include "help_qttest.moc"
