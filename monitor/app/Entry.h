// Entry.h - the monitor's entry routine: the instrument-number question, the application whose
// event loop shows an escaped exception and carries on, the creation of the windows, and a clean
// close (settings file saved) on SIGTERM or SIGINT.
#pragma once

#include <QApplication>
#include <QString>

namespace halmon {

class THalmonApplication : public QApplication {
public:
    THalmonApplication(int &argc, char **argv);
    // Delivers an event; an exception that escapes a handler is shown and the program carries on.
    bool notify(QObject *receiver, QEvent *event) override;
};

// Shows an exception that reached the event loop (empty text for exceptions of unknown kind).
void ShowException(const QString &text);

// With any command-line parameter the number text stays "1" and nothing is asked; otherwise asks
// "Network MCA No." pre-filled with "1". False when the user cancelled.
bool AskInstrumentNumber(int argc, QString &numberText);

// Routes SIGTERM and SIGINT into the event loop, where they close the main window normally.
void InstallTerminationHandler();

// The whole program: returns its exit code.
int HalmonMain(int argc, char **argv);

} // namespace halmon
