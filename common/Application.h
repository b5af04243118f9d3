// Application.h - what both programs' entry routines share: the application whose event loop
// shows an exception that escaped a handler and carries on, and a clean close on SIGTERM or
// SIGINT.
#pragma once

#include <QApplication>
#include <QString>

#include <functional>

namespace hal {

class THalApplication : public QApplication {
public:
    THalApplication(int &argc, char **argv);
    // Delivers an event; an exception that escapes a handler is shown and the program carries on.
    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows an exception that reached the event loop (empty text for exceptions of unknown kind).
void ShowException(const QString &text);

// Routes SIGTERM and SIGINT into the event loop, where `close` runs: it closes the program's main
// window normally (settings saved). A second call only replaces `close`. A signal may come at any
// moment, a start-up or a close showing a message included: from then on nothing is asked (what
// would be shown goes to standard error, win::StderrPrompter), the questions and messages open
// are dismissed, and `close` runs.
void InstallTerminationHandler(std::function<void()> close);

// True once a termination signal has been taken: the program is ending.
bool TerminationRequested();

// The program's event loop, unless a termination signal came before it began (a start-up message
// shown from the first show of the main window runs before it) and the program has ended already.
int RunEventLoop(QApplication &app);

} // namespace hal
