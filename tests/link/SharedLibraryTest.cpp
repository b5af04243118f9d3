// Tests through libhalnet.so itself, as the programs load it: the version text, the once-only
// Kivonet_Open, an exception thrown inside the library and caught here, and a whole PHA spectrum
// read block by block from an instrument acquiring on a scaled clock.
#include "McaSim.h"
#include "halnet.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

namespace {

class SharedLibrary : public ::testing::Test {
protected:
    void SetUp() override { WinSock_Init(); }
    void TearDown() override
    {
        WinSock_End();
        Kivonet_Close();
        DllWait(16);
    }
};

TEST_F(SharedLibrary, VersionTextWithItsNul)
{
    char text[128];
    std::memset(text, '#', sizeof text);
    EXPECT_EQ(Halnet_Dll_Ver(text), 0);
    const char expected[] = "Halnetx Ver.1.0.0.1 16/Sep/2005";
    EXPECT_EQ(std::memcmp(text, expected, sizeof expected), 0);
    EXPECT_EQ(text[sizeof expected], '#');
}

TEST_F(SharedLibrary, SocketErrorArrivesAsEHalnetError)
{
    Kivonet_Open(HALNET_PORT, 100);
    // The broadcast address is refused by a socket not set up for broadcast.
    bool caught = false;
    try {
        Kivo_HALNETDEV_Open(1, "255.255.255.255");
    } catch (const EHalnetError &e) {
        caught = true;
        EXPECT_STREQ(e.what(), "");
    }
    EXPECT_TRUE(caught);
    EXPECT_THROW(Kivo_Mem_Clr(1), EHalnetError);
}

// An instrument that acquires 100 simulated seconds per wall-clock second.
class SharedLibraryOnInstrument : public SharedLibrary {
protected:
    SharedLibraryOnInstrument() : Sim(100.0)
    {
        mcasim::InstrumentConfig config;
        config.Address = "127.0.0.2";
        config.Port = 0;
        config.Kind = mcasim::Model::Quissa;
        Inst = Sim.AddInstrument(config);
        Sim.Start();
    }
    mcasim::Simulator Sim;
    int Inst = -1;
};

// A port on the instrument's address where nothing answers.
class SilentPort {
public:
    explicit SilentPort(const std::string &address)
    {
        Fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        inet_pton(AF_INET, address.c_str(), &addr.sin_addr);
        ::bind(Fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        socklen_t length = sizeof addr;
        ::getsockname(Fd, reinterpret_cast<sockaddr *>(&addr), &length);
        Port = ntohs(addr.sin_port);
    }
    ~SilentPort() { ::close(Fd); }
    uint16_t Port = 0;

private:
    int Fd = -1;
};

TEST_F(SharedLibraryOnInstrument, OpenTakesEffectOnceUntilClosed)
{
    const SilentPort silent(Sim.Address(Inst));
    ASSERT_NE(silent.Port, 0);
    DllWait(0);
    EXPECT_EQ(Kivonet_Open(Sim.Port(Inst), 200), 0);
    EXPECT_EQ(Kivonet_Open(silent.Port, 50), 0); // ignored
    ASSERT_EQ(Kivo_HALNETDEV_Open(1, Sim.Address(Inst).c_str()), 1);
    EXPECT_EQ(Kivo_Mem_Clr(1), 3);

    Kivonet_Close();
    EXPECT_EQ(Kivonet_Open(silent.Port, 50), 0); // now it counts
    EXPECT_EQ(Kivo_Mem_Clr(1), -3);
    Kivonet_Close();
    EXPECT_EQ(Kivonet_Open(Sim.Port(Inst), 200), 0);
    EXPECT_EQ(Kivo_Mem_Clr(1), 3);
}

TEST_F(SharedLibraryOnInstrument, ReadsAWholeSpectrumBlockByBlock)
{
    DllWait(0);
    Kivonet_Open(Sim.Port(Inst), 500);
    ASSERT_EQ(Kivo_HALNETDEV_Open(1, Sim.Address(Inst).c_str()), 1);
    ASSERT_EQ(Kivo_Data_Block(1, 4), 4);
    ASSERT_EQ(Kivo_Mem_Clr(1), 3);
    // 20 s of real time, about 0.2 s of wall-clock time.
    ASSERT_EQ(Kivo_Pha_Pset(1, 4096, 20, 1, 0, 0), 1);
    ASSERT_EQ(Kivo_Pha_Start(1), 1);
    int32_t live = 0, real = 0;
    int16_t dead = 0, state = 1;
    for (int tries = 0; tries < 500 && state == 1; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        state = Kivo_Mca_Status(1, &live, &real, &dead);
        ASSERT_GE(state, 0);
    }
    ASSERT_EQ(state, 0) << "the preset did not end the acquisition";
    EXPECT_EQ(real, 20);
    EXPECT_LE(live, real);

    std::vector<int32_t> spectrum(4096);
    for (int32_t block = 1; block <= 16; ++block)
        ASSERT_EQ(Kivo_PHA_Read(1, block, spectrum.data() + (block - 1) * 256), 1024) << block;
    int32_t cachedLive = 0, cachedReal = 0;
    Kivo_R_L_time(1, &cachedLive, &cachedReal);
    EXPECT_EQ(cachedReal, 20);
    EXPECT_EQ(cachedLive, live);

    const std::vector<int32_t> counts = Sim.Counts(Inst);
    const int64_t sum = std::accumulate(spectrum.begin() + 2, spectrum.end(), int64_t(0));
    EXPECT_EQ(sum, std::accumulate(counts.begin() + 2, counts.end(), int64_t(0)));
    EXPECT_GT(sum, 20 * 300); // the default source gives several hundred counts per second
    EXPECT_TRUE(std::equal(spectrum.begin() + 2, spectrum.end(), counts.begin() + 2));
}

} // namespace
