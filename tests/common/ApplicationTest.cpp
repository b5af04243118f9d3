// ApplicationTest.cpp - the application object both programs run on: an exception that escapes an
// event handler is shown in a message box and the event loop goes on; SIGTERM and SIGINT reach
// the close callback inside the event loop, not inside the signal handler.
#include "Application.h"

#include "Prompter.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEvent>

#include <csignal>
#include <stdexcept>

namespace {

// Throws from its event handler: a std::exception for User, anything else for User + 1.
class TThrower : public QObject {
public:
    int Delivered = 0;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("the file is broken");
        if (e->type() == QEvent::User + 1)
            throw 42;
        if (e->type() == QEvent::User + 2) {
            ++Delivered;
            return true;
        }
        return QObject::event(e);
    }
};

bool ProcessUntil(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

TEST(HalApplication, AnExceptionFromAHandlerIsShownAndTheEventLoopGoesOn)
{
    win::ScriptedPrompter p;
    QCoreApplication::setApplicationName(QStringLiteral("HALMULTI"));
    TThrower t;
    QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&t, new QEvent(QEvent::Type(QEvent::User + 1)));
    QCoreApplication::postEvent(&t, new QEvent(QEvent::Type(QEvent::User + 2)));
    ASSERT_TRUE(ProcessUntil([&] { return t.Delivered == 1; }));
    ASSERT_EQ(p.Asked.size(), 2u);
    EXPECT_EQ(p.Asked[0].Icon, win::MsgIcon::Critical);
    EXPECT_EQ(p.Asked[0].Title, "HALMULTI");
    EXPECT_EQ(p.Asked[0].Text, "the file is broken");
    EXPECT_EQ(p.Asked[0].Buttons, unsigned(win::BtnOk));
    EXPECT_EQ(p.Asked[1].Text, ""); // an exception of unknown kind has no text
}

TEST(HalApplication, TerminationSignalsRunTheCloseCallbackInTheEventLoop)
{
    int closes = 0;
    hal::InstallTerminationHandler([&closes] { ++closes; });
    ASSERT_EQ(::raise(SIGTERM), 0);
    EXPECT_EQ(closes, 0); // not inside the signal handler
    ASSERT_TRUE(ProcessUntil([&] { return closes == 1; }));
    // A second installation replaces the callback.
    int others = 0;
    hal::InstallTerminationHandler([&others] { ++others; });
    ASSERT_EQ(::raise(SIGINT), 0);
    ASSERT_TRUE(ProcessUntil([&] { return others == 1; }));
    EXPECT_EQ(closes, 1);
    hal::InstallTerminationHandler({});
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    hal::THalApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
