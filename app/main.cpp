/*
 * Creates the dialog port and the main window, ties them together, then runs the event loop until
 * the window reports it closed.
 */
#include <QApplication>

#include "app/dnsmain.h"
#include "core/ui/qtprompter.h"
#include "server/ui/mapprocform.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Vardolin");
    // The main window's closing ends the program, even while a help window is open.
    QApplication::setQuitOnLastWindowClosed(false);

    using namespace vardolin::ui;
    QtPrompter prompter;
    Tdnsmain dnsmain(prompter);
    // The window's constructor needs the prompter, so the prompter gets its pointers into the
    // window only now.
    prompter.setParentWindow(&dnsmain);
    prompter.setDrives(&dnsmain.workspace().drives);
    prompter.setMapProcessView(&dnsmain.mapprocess());
    prompter.setStatusSink([&dnsmain](std::string_view text) { dnsmain.setStatusText(text); });
    // Queued, so quit runs from the event loop, after the code emitting closed has returned.
    QObject::connect(&dnsmain, &Tdnsmain::closed, &app, &QApplication::quit, Qt::QueuedConnection);

    dnsmain.show();
    return app.exec();
}
