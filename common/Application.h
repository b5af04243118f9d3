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
// window normally (settings saved). A second call only replaces `close`.
void InstallTerminationHandler(std::function<void()> close);

} // namespace hal
