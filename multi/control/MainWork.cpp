// MainWork.cpp - TfrmMain: the work window's menu items, its creation, labels and end.
#include "MainUnit.h"

#include "ComDataUnit.h"
#include "FormScale.h"
#include "WorkMainUnit.h"

#include <QAction>
#include <QLabel>
#include <QPalette>

namespace halmulti {

// Connects both monitor menu items to DispMonitorClick, passing the number each item holds in its
// data(). It also records each item in Served and enables it.
void TfrmMain::ServeWorkMenus()
{
    for (QAction *a : {DispMonitor1to81, DispMonitor9to161}) {
        // The action pointer is captured by value, so each lambda reads its own item's data() when
        // it fires.
        connect(a, &QAction::triggered, this, [this, a] { DispMonitorClick(a->data().toInt()); });
        Served.insert(a);
        a->setEnabled(true);
    }
}

void TfrmMain::DispMonitorClick(int tag)
{
    if (!ComData)
        return;
    // Tag 1 opens the window on slots 9 to 16, and any other tag opens it on slots 1 to 8. For
    // example, tag 0 gives first slot 1, so the labels read MCA#1 to MCA#8.
    ComData->WorkFirstSlot = tag == 1 ? 9 : 1;
    OpenWorkWindow(ComData->WorkFirstSlot);
    // Set only after the window is open; CloseWorkWindow(true) puts it back to 0.
    ComData->WorkShown = 1;
}

void TfrmMain::OpenWorkWindow(int firstSlot)
{
    // The window is created and placed only once, 32 pixels right of and below this window's frame
    // corner. Later calls only refill its labels.
    if (!WorkForm) {
        WorkForm = new TfrmWorkMain(this);
        WorkForm->show();
        hal::MoveOnScreen(*WorkForm, frameGeometry().topLeft() + QPoint(32, 32));
    }
    FillWorkLabels(firstSlot);
}

void TfrmMain::FillWorkLabels(int firstSlot)
{
    if (!WorkForm || !ComData)
        return;
    WorkForm->FillWorkHeader();
    for (int k = 0; k < 8; ++k) {
        const int slot = firstSlot + k;
        WorkForm->Label[std::size_t(k)]->setText(QStringLiteral("MCA#%1").arg(slot));
        // A slot outside 0..SlotCount-1, or whose record's Reconnect is not '1', gets an empty
        // port label, no tooltip and the normal text colour.
        const bool connected = slot >= 0 && slot < SlotCount && ComData->ConnRecords[std::size_t(slot)].Reconnect == '1';
        const QString address =
            connected ? QString::fromUtf8(hal::GetText(ComData->Slots[std::size_t(slot)].IpAddress).c_str()) : QString();
        // A Start, Stop or Clear the instrument missed is said in place of its address.
        const QString note = connected ? MissedNote(slot) : QString();
        WorkForm->lblPort[std::size_t(k)]->setText(note.isEmpty() ? address : note);
        QLabel *port = WorkForm->lblPort[std::size_t(k)];
        // When the note stands in for the address, the address is still shown in the tooltip, and
        // the note is drawn in red.
        port->setToolTip(note.isEmpty() ? QString() : address);
        QPalette colours = port->palette();
        colours.setColor(QPalette::WindowText, note.isEmpty() ? WorkForm->palette().color(QPalette::WindowText)
                                                              : QColor(Qt::red));
        port->setPalette(colours);
    }
    RedrawWorkPanels();
}

TfrmWorkMain *TfrmMain::WorkWindow() const { return WorkForm; }

void TfrmMain::RedrawWorkPanels()
{
    if (WorkForm)
        WorkForm->RedrawWorkPanels();
}

void TfrmMain::CloseWorkWindow(bool free)
{
    // WorkForm is cleared before anything else. With free false, the form is only forgotten: it is
    // not deleted and WorkShown is left as it was. With free true, deleteLater waits for the event
    // loop before deleting.
    TfrmWorkMain *form = WorkForm;
    WorkForm = nullptr;
    if (free) {
        if (ComData)
            ComData->WorkShown = 0;
        if (form)
            form->deleteLater();
    }
}

} // namespace halmulti
