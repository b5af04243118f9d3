// Entry.cpp - the monitor's entry routine.
#include "Entry.h"

#include "ComUnit.h"
#include "Forms.h"
#include "Main.h"
#include "Prompter.h"

#include <QSocketNotifier>

#include <csignal>
#include <exception>
#include <sys/socket.h>
#include <unistd.h>

namespace halmon {
namespace {

int SignalPipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(SignalPipe[1], &byte, 1);
}

} // namespace

THalmonApplication::THalmonApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool THalmonApplication::notify(QObject *receiver, QEvent *event)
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

bool AskInstrumentNumber(int argc, QString &numberText)
{
    numberText = QStringLiteral("1");
    if (argc > 1)
        return true;
    QString answer = numberText;
    if (!win::CurrentPrompter().InputQuery(QStringLiteral("MCA ** App Initialyze **"), QStringLiteral("Network MCA No."),
                                           answer))
        return false;
    numberText = answer;
    return true;
}

void InstallTerminationHandler()
{
    if (SignalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
        char byte = 0;
        [[maybe_unused]] const auto n = ::read(SignalPipe[0], &byte, 1);
        if (MainForm)
            MainForm->CloseWithoutQuestion();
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

int HalmonMain(int argc, char **argv)
{
    THalmonApplication app(argc, argv);
    if (!AskInstrumentNumber(argc, McaNoText))
        return 0;
    QCoreApplication::setApplicationName(QStringLiteral("HALMON"));
    CreateForms();
    InstallTerminationHandler();
    MainForm->show();
    const int code = app.exec();
    // A close that did not pass through the window (the session ending) still saves.
    MainForm->FormClose();
    DestroyForms();
    return code;
}

} // namespace halmon
