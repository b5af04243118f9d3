// QtTestMain.cpp - the entry point of every test executable that builds widgets: GoogleTest on a
// QApplication on the offscreen platform. The application lives on main's stack, so it is gone
// before the libraries' own teardown.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen"); // also when the tests are only listed
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
