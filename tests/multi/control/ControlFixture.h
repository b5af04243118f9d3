// ControlFixture.h - the controller's windows started for real on the offscreen platform in a
// temporary data folder, against simulated instruments on loopback (slot k on 127.0.0.(k + 1),
// all at one port as real instruments are). Settings files are written with the programs' own
// codecs: the monitor's for HALMONnn.INF, the controller's for HALMULTI.INF.
#pragma once

#include "ComDataUnit.h"
#include "ComUnit.h"
#include "Forms.h"
#include "Main.h"
#include "MainUnit.h"
#include "McaSim.h"
#include "Prompter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace halmulti {

// Polls the event loop until done() holds or ms have passed.
inline bool WaitFor(const std::function<bool()> &done, int ms = 10000)
{
    for (int waited = 0; waited < ms; waited += 5) {
        if (done())
            return true;
        QTest::qWait(5);
    }
    return done();
}

class ControlFixture : public ::testing::Test {
protected:
    QTemporaryDir Dir;
    QString OldDir;
    mcasim::Simulator Sim{0.0}; // frozen clock: only AdvanceClock moves it
    std::map<int, int> Inst;    // slot -> simulator index
    std::map<int, std::vector<mcasim::Peak>> Peaks; // slot -> its source's lines (else the default)
    uint16_t Port = 0;
    win::ScriptedPrompter Prompter;
    int Beeps = 0;
    bool Started = false;
    // While set, a connect waits in its ping (on the link thread) and everything queued after it
    // waits too.
    std::atomic<bool> HoldPings{false};

    void SetUp() override
    {
        OldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(Dir.path()));
    }

    void TearDown() override
    {
        CloseForms();
        QDir::setCurrent(OldDir);
    }

    // One simulated instrument for `slot` and its HALMONnn.INF (the monitor's defaults, the
    // instrument's address and model, PHA or MCS, no link pause); `edit` changes the rest.
    void AddInstrument(int slot, mcasim::Model model, int mode = 1,
                       const std::function<void(hal::SlotSettings &)> &edit = {})
    {
        mcasim::InstrumentConfig cfg;
        cfg.Address = "127.0.0." + std::to_string(slot + 1);
        cfg.Port = Port;
        cfg.Kind = model;
        cfg.Seed = uint64_t(slot);
        if (Peaks.count(slot))
            cfg.Peaks = Peaks[slot];
        Inst[slot] = Sim.AddInstrument(cfg);
        Port = Sim.Port(Inst[slot]);
        WriteMonitorInf(slot, [&](hal::SlotSettings &s) {
            hal::SetText(s.IpAddress, cfg.Address);
            s.McaModel = int16_t(model);
            s.Mode = int16_t(mode);
            s.PhaChannels = 1024;
            s.McsChannels = 1024;
            s.Zero = 255;
            if (edit)
                edit(s);
        });
    }

    void WriteMonitorInf(int slot, const std::function<void(hal::SlotSettings &)> &edit)
    {
        halmon::TComData d;
        d.SetDefaults();
        d.StartDir = Dir.path();
        d.McaSetup.LinkWait = 0;
        d.McaSetup.ReadInterval = 10;
        edit(d.McaSetup);
        ASSERT_EQ(d.SaveInf(QStringLiteral("HALMON"), slot), 0);
    }

    // HALMULTI.INF with the controller's defaults, a short reply time-out and these slots'
    // reconnect flags.
    void WriteControllerInf(const std::vector<int> &reconnect, int timeoutMs = 60)
    {
        TComData d;
        d.StartDir = Dir.path();
        for (int slot = 0; slot < SlotCount; ++slot)
            d.InitSlotDefaults(slot);
        d.Slots[0].LinkTimeout = int16_t(timeoutMs);
        for (int slot : reconnect)
            d.ConnRecords[std::size_t(slot)].Reconnect = '1';
        ASSERT_EQ(d.SaveInfFile(QStringLiteral("HALMULTI"), 0), 0);
    }

    // Creates the windows and runs the start-up with quiet seams (no pauses, every ping answered).
    void StartForms(bool realPauses = false)
    {
        Sim.Start();
        CreateForms();
        ComData->LinkPort = Port;
        frmMain->Seams.Beep = [this](unsigned) { ++Beeps; };
        frmMain->Seams.BusyCursor = [](bool) {};
        if (!realPauses)
            frmMain->Seams.Sleep = [](int) {};
        frmMain->Seams.Ping = [this](const char *, std::string &v) {
            while (HoldPings.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            v = "ping";
            return hal::PingAnswered;
        };
        frmMain->Timer1.stop(); // the tests tick it themselves
        frmMain->show();
        frmMain->Timer1.stop();
        Started = true;
    }

    // Closes the windows with the exit question answered OK.
    void CloseForms()
    {
        HoldPings = false;
        if (!Started)
            return;
        Started = false;
        Prompter.PushButton(win::BtnOk);
        frmMain->close();
        DestroyForms();
    }

    bool Connected(int slot) const { return ComData->Slots[std::size_t(slot)].LinkActive == '1'; }

    // The slot's display spectrum as a pass read since its memory last changed, with the times
    // its record holds: what the writes and copies of a slot written to by a test need.
    static void MarkPassRead(int slot)
    {
        const auto k = std::size_t(slot);
        const hal::SlotSettings &s = ComData->Slots[k];
        ComData->SpectraStatus[k] = {true, s.Running, s.LiveTime, s.RealTime};
        frmMain->CompletedPassBegun[k] = frmMain->MemoryChangedAt[k] + 1;
    }

    // Waits until no command and no polling step is on the link thread, and every failure they
    // brought has been told.
    void Settle() { ASSERT_TRUE(WaitFor([] { return !frmMain->LinkBusy() && !frmMain->NoticesPending(); }, 60000)); }

    // Waits until the file writer has written every file handed to it and their outcomes (a
    // failure's message included) have come back.
    // Waits for the files handed to the writer and for what their outcome tells (a message is
    // asked after the writer's completion, from the event loop).
    void WaitForWrites()
    {
        ASSERT_TRUE(WaitFor([] { return ComData->FileWriter().Pending() == 0 && !frmMain->NoticesPending(); }));
    }

    // Double-clicks lamp k with the mouse and waits for the connect or disconnect.
    void DoubleClickLamp(int k)
    {
        QWidget *lamp = frmMain->Label[std::size_t(k)];
        ASSERT_NE(lamp, nullptr);
        QTest::mouseDClick(lamp, Qt::LeftButton);
        Settle();
    }

    // One polling tick, run to its end; the slot it polled.
    int Tick()
    {
        const int slot = frmMain->PolledSlot;
        frmMain->DataTimerTimer();
        Settle();
        return slot;
    }

    // Opens a top menu of the control window with its Alt key and chooses an item by its
    // mnemonic.
    static void ChooseFromMenu(QMenu *menu, char menuKey, char itemKey)
    {
        // A menu closed before may still hold the activation on the offscreen platform.
        if (QApplication::activeWindow() != frmMain)
            frmMain->activateWindow();
        ASSERT_TRUE(WaitFor([] { return QApplication::activeWindow() == frmMain; }, 2000));
        QTest::keyClick(frmMain, Qt::Key(Qt::Key_A + (menuKey - 'a')), Qt::AltModifier);
        ASSERT_TRUE(WaitFor([menu] { return menu->isVisible(); }, 2000));
        QTest::keyClick(menu, Qt::Key(Qt::Key_A + (itemKey - 'a')));
    }

    std::vector<std::string> Log(int slot)
    {
        std::vector<std::string> out;
        for (const auto &d : Sim.Log(Inst[slot]))
            out.push_back(d.Bytes);
        return out;
    }
};

} // namespace halmulti
