// Entry.cpp - the controller's entry routine.
#include "Entry.h"

#include "Forms.h"
#include "MainUnit.h"

#include <QApplication>

namespace halmulti {

int HalmultiMain(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("HALMULTI"));
    CreateForms();
    frmMain->show();
    const int code = app.exec();
    DestroyForms();
    return code;
}

} // namespace halmulti
