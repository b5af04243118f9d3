// LinkFixture.h - one simulated instrument on loopback and the link library opened to it as
// module 1, with no link pause, for the tests that talk to an instrument.
#pragma once

#include "McaSim.h"
#include "halnet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class LinkFixture : public ::testing::Test {
protected:
    static constexpr int16_t Module = 1;
    static constexpr int32_t TimeoutMs = 200;

    // countPattern: block replies carry channel number + 1 (see mcasim::InstrumentConfig).
    explicit LinkFixture(mcasim::Model model = mcasim::Model::QuissaMcs, double clockScale = 0.0,
                         bool countPattern = false)
        : Sim(clockScale)
    {
        mcasim::InstrumentConfig config;
        config.Address = "127.0.0.2";
        config.Port = 0;
        config.Kind = model;
        config.CountPattern = countPattern;
        Inst = Sim.AddInstrument(config);
        Sim.Start();
    }

    void SetUp() override
    {
        WinSock_Init();
        Kivonet_Open(Sim.Port(Inst), Timeout);
        DllWait(0);
        ASSERT_EQ(Kivo_HALNETDEV_Open(Module, Sim.Address(Inst).c_str()), 1);
        Sim.ClearLog(Inst);
    }

    void TearDown() override
    {
        WinSock_End();
        Kivonet_Close(); // lets the next test's Kivonet_Open take effect
        DllWait(16);
    }

    // The datagrams the instrument received since the last ClearLog, in order.
    std::vector<std::string> Sent() const
    {
        std::vector<std::string> bytes;
        for (const mcasim::LoggedDatagram &d : Sim.Log(Inst))
            bytes.push_back(d.Bytes);
        return bytes;
    }

    mcasim::Simulator Sim;
    int Inst = -1;
    int32_t Timeout = TimeoutMs; // given to Kivonet_Open; a derived fixture may set another
};
