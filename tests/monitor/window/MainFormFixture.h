// MainFormFixture.h - the monitor's windows started for real on the offscreen platform against one
// simulated instrument on loopback, in a temporary start directory with the shipped English
// language file. Shared by the main-window test suites.
#pragma once

#include "ComUnit.h"
#include "Forms.h"
#include "Main.h"
#include "McaSim.h"
#include "Prompter.h"
#include "SelMUnit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <string>

namespace halmon {

// Polls the event loop until done() holds or ms have passed.
inline bool WaitFor(const std::function<bool()> &done, int ms = 5000)
{
    for (int waited = 0; waited < ms; waited += 5) {
        if (done())
            return true;
        QTest::qWait(5);
    }
    return done();
}

class MainFormFixture : public ::testing::Test {
protected:
    // Start, Stop and Clear run on the command thread: waits until their outcomes came back.
    static bool WaitForCommands(int ms = 5000)
    {
        return WaitFor([] { return MainForm && MainForm->CommandsRunning() == 0; }, ms);
    }

    QTemporaryDir Dir;
    QString OldDir;
    mcasim::Simulator Sim{0.0}; // frozen clock: only AdvanceClock moves it
    int Inst = -1;
    win::ScriptedPrompter Prompter;
    int ModelShown = -2;        // the model the start-up question preselected

    void SetUp() override
    {
        OldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(Dir.path()));
        McaNoText = QStringLiteral("1");
    }

    void TearDown() override
    {
        if (MainForm) {
            MainForm->CloseWithoutQuestion();
            DestroyForms();
        }
        QDir::setCurrent(OldDir);
        LinkBusy = 0;
        ClearRequest = 0;
    }

    // Starts the simulated instrument and writes HALMON01.INF for it with the settings codec:
    // its address and model, auto-connect, no link pause; `edit` changes the rest.
    void WriteInf(mcasim::Model model, char linkActive, const std::function<void(hal::SlotSettings &)> &edit = {})
    {
        mcasim::InstrumentConfig cfg;
        cfg.Address = "127.0.0.2";
        cfg.Port = 0;
        cfg.Kind = model;
        Inst = Sim.AddInstrument(cfg);
        Sim.Start();
        TComData d;
        d.SetDefaults();
        d.StartDir = Dir.path();
        hal::SlotSettings &s = d.McaSetup;
        hal::SetText(s.IpAddress, Sim.Address(Inst));
        s.McaModel = int16_t(model);
        s.LinkActive = linkActive;
        s.LinkWait = 0;
        s.LinkTimeout = 200;
        if (edit)
            edit(s);
        ASSERT_EQ(d.SaveInf(QStringLiteral("HALMON"), 1), 0);
    }

    void CopyLanguageFile()
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(HAL_DATA_DIR "/HALMNLNG.LNG"), Dir.filePath(QStringLiteral("HALMNLNG.LNG"))));
    }

    // Creates the windows, answers the model question with `model` and runs the start-up.
    void StartForms(int model, int pingResult = 0)
    {
        CreateForms();
        ComData->LinkPort = Sim.Port(Inst);
        ComData->Seams.Sleep = [](int) {};
        ComData->Seams.BusyCursor = [](bool) {};
        ComData->Seams.Ping = [pingResult](const char *, std::string &v) {
            v = "ping";
            return pingResult;
        };
        win::ScriptedPrompter::Answer a;
        a.Result = QDialog::Accepted;
        a.Fill = [this, model](QDialog &dialog) {
            auto &sel = dynamic_cast<TfrmSelMCA &>(dialog);
            ModelShown = sel.Selected();
            sel.SetSelected(model);
            sel.btnOK->click();
        };
        Prompter.Push(a);
        QSignalSpy started(MainForm, &TMainForm::StartupFinished);
        MainForm->show();
        ASSERT_TRUE(started.wait(10000));
    }
};

} // namespace halmon
