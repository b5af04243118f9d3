// Main.cpp - the main window's life cycle.
#include "Main.h"

#include "ComUnit.h"
#include "Forms.h"

#include <QCloseEvent>
#include <QDir>
#include <QMetaObject>

namespace halmon {

// Sets the object name the window is found by and the smallest size it can be shrunk to.
TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    setMinimumSize(287, 239);
}

TMainForm::~TMainForm() = default;

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // ShowQueued lets only the first show queue the start-up; a later show, such as a restore
    // after minimising, queues nothing.
    if (!ShowQueued) {
        ShowQueued = true;
        // The start-up runs once the window is on screen, not inside the show event.
        QMetaObject::invokeMethod(this, &TMainForm::FormShow, Qt::QueuedConnection);
    }
}

void TMainForm::FormShow()
{
    // Without ComData the start-up returns before StartupDone is set, and FormClose then does
    // nothing either.
    if (StartupDone || !ComData)
        return;
    TComData &d = *ComData;
    d.McaNo = ParseMcaNo(McaNoText);
    d.StartDir = QDir::currentPath();
    d.SlotNames = {QStringLiteral("Read data"), QStringLiteral("MCA#1 Data"), QStringLiteral("MCA#2 Data"),
                   QStringLiteral("MCA#3 Data"), QStringLiteral("MCA#4 Data"), QStringLiteral("Calc Data"),
                   QStringLiteral("MEM Data"), QString()};
    // Defaults come first so that LoadInf overrides only what the settings file holds; every slot
    // then copies the finished McaSetup, including its McaNumber.
    d.SetDefaults();
    d.LoadInf(QStringLiteral("HALMON"), d.McaNo);
    d.McaSetup.McaNumber = int16_t(d.McaNo);
    for (auto &slot : d.Slots)
        slot = d.McaSetup;
    setWindowTitle(QStringLiteral("Network MCA monitoring program for windows. (MCA# ") + QString::number(d.McaNo) +
                   QStringLiteral(")"));
    d.LinkInit();
    d.DetectOs();
    StartupDone = true;
    emit StartupFinished();
}

void TMainForm::FormClose()
{
    // The shutdown runs at most once and only after a finished start-up, so a window that never
    // started saves no settings.
    if (CloseDone || !StartupDone || !ComData)
        return;
    CloseDone = true;
    ComData->SaveInf(QStringLiteral("HALMON"), ComData->McaNo);
    ComData->DisconnectMca();
    ComData->LinkEnd();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
}

} // namespace halmon
