// Application.cpp - the application object and the termination handler of both programs.
#include "Application.h"

#include "Prompter.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <exception>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace hal {
namespace {

int SignalPipe[2] = {-1, -1};
std::function<void()> CloseOnSignal;
bool Terminating = false;
// Installed at the first signal for the rest of the process: nobody is left to answer.
std::optional<win::StderrPrompter> Quiet;

// Dismisses the modal questions and messages open (each returns as if cancelled), so the code
// that asked them goes on to its end; the quiet prompter answers whatever it asks next. What an
// open message box said goes to standard error first, as the quiet prompter says what it is asked:
// nobody may have read it on the screen (a start-up message shown before anyone looked).
void DismissModalDialogs()
{
    QList<QPointer<QDialog>> open;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->isModal())
            open << d;
    for (const QPointer<QDialog> &d : open) {
        if (!d)
            continue;
        if (const auto *box = qobject_cast<QMessageBox *>(d.data())) {
            std::fprintf(stderr, "%s\n",
                         win::StderrPrompter::Line(box->windowTitle(), box->text()).toLocal8Bit().constData());
            std::fflush(stderr);
        }
        d->reject();
    }
}

extern "C" void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(SignalPipe[1], &byte, 1);
}

} // namespace

THalApplication::THalApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool THalApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowException(QString());
    }
    return false;
}

void ShowException(const QString &text)
{
    win::CurrentPrompter().MessageBox(win::MsgIcon::Critical, QCoreApplication::applicationName(), text, win::BtnOk);
}

void InstallTerminationHandler(std::function<void()> close)
{
    CloseOnSignal = std::move(close);
    if (SignalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte = 0;
        [[maybe_unused]] const auto n = ::read(SignalPipe[0], &byte, 1);
        Terminating = true;
        if (!Quiet)
            Quiet.emplace();
        DismissModalDialogs();
        if (CloseOnSignal)
            CloseOnSignal();
        else
            QCoreApplication::quit();
    });
    struct sigaction sa {};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

bool TerminationRequested() { return Terminating; }

int RunEventLoop(QApplication &app)
{
    if (Terminating)
        return 0;
    return app.exec();
}

} // namespace hal
