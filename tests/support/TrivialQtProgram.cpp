// TrivialQtProgram.cpp - a Qt program that does nothing: it shows one window and ends from its
// event loop at once. The program tests time its start and end to learn how slow the machine is
// at that moment (ProgramProcess.h).
#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return app.exec();
}
