// MainUnit.cpp - TfrmMain: the form, start-up, shut-down, menus, help and about.
#include "MainUnit.h"

#include <QCloseEvent>
#include <QShowEvent>

namespace halmulti {

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent) {}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!Shown) {
        Shown = true;
        FormShow();
    }
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

void TfrmMain::FormShow() {}
bool TfrmMain::FormCloseQuery() { return true; }
void TfrmMain::Exit1Click() { close(); }
void TfrmMain::Help2Click() {}
void TfrmMain::AboutClick() {}
void TfrmMain::EnableSaveMenus(bool) {}

} // namespace halmulti
