/*
 * SondarTest.cpp - the ping library against real ICMP on loopback.
 *
 * The public calls run in the test's own network namespace. The socket-kind and reply-matching
 * checks run on a thread moved into a private network namespace (root only), where the loopback
 * sysctls can be changed without touching the host: the unprivileged ICMP socket is allowed there,
 * or the kernel's echo answers are switched off so that only replies the test forges arrive.
 * Every packet goes to 127.0.0.1.
 */
#include "SondarEcho.h"
#include "sondar.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace sondar;

namespace {

constexpr const char *Loopback = "127.0.0.1";
constexpr uint8_t IcmpEchoReply = 0;

// A context at an odd offset of a larger buffer: callers' buffers need not be aligned.
struct ContextBuffer {
    alignas(8) unsigned char Bytes[SONDAR_CONTEXT_SIZE + 1];
    void *Get() { return Bytes + 1; }
};

std::string NetNsLink(const char *path)
{
    char buf[64] = {};
    ssize_t n = readlink(path, buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

bool WriteSysctl(const std::string &name, const std::string &value)
{
    std::ofstream f("/proc/sys/" + name);
    f << value << '\n';
    f.close();
    return bool(f);
}

// Runs body on a thread inside a fresh network namespace with loopback up. Returns an empty
// text when the body ran, otherwise why the namespace could not be made.
std::string RunInPrivateNet(const std::function<void()> &body)
{
    std::string why;
    std::thread worker([&] {
        if (unshare(CLONE_NEWNET) != 0) {
            why = std::string("no private network namespace: ") + std::strerror(errno);
            return;
        }
        // Sysctls written below must never reach the shared namespace.
        if (NetNsLink("/proc/thread-self/ns/net") == NetNsLink("/proc/self/ns/net")) {
            why = "thread did not move into its own network namespace";
            return;
        }
        int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq ifr{};
        std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
        bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &ifr) == 0;
        ifr.ifr_flags = short(ifr.ifr_flags | IFF_UP);
        up = up && ioctl(fd, SIOCSIFFLAGS, &ifr) == 0;
        if (fd >= 0)
            close(fd);
        if (!up) {
            why = std::string("cannot bring up loopback: ") + std::strerror(errno);
            return;
        }
        body();
    });
    worker.join();
    return why;
}

// An ICMP echo packet with a valid checksum, as a target would send its reply.
std::vector<uint8_t> EchoPacket(uint8_t type, uint16_t id, uint16_t seq, uint64_t token)
{
    std::vector<uint8_t> p(16, 0);
    p[0] = type;
    p[4] = uint8_t(id >> 8);
    p[5] = uint8_t(id);
    p[6] = uint8_t(seq >> 8);
    p[7] = uint8_t(seq);
    std::memcpy(p.data() + 8, &token, sizeof token);
    uint16_t sum = IcmpChecksum(p.data(), p.size());
    p[2] = uint8_t(sum >> 8);
    p[3] = uint8_t(sum);
    return p;
}

void SendTo127(int fd, const std::vector<uint8_t> &packet)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    inet_pton(AF_INET, Loopback, &to.sin_addr);
    ASSERT_EQ(sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to),
              ssize_t(packet.size()))
        << std::strerror(errno);
}

} // namespace

// The full call sequence of a connect against loopback, with whatever socket kind this process
// may open. Running as root (here and in CI) at least the raw socket must be available.
TEST(SondarApi, PingOfLoopbackAnswersThroughTheFullCallSequence)
{
    ContextBuffer ctx;
    std::memset(ctx.Bytes, 0xa5, sizeof ctx.Bytes);
    char version[SONDAR_VERSION_SIZE];
    std::memset(version, 'x', sizeof version);
    int16_t major = -1, minor = -1, timeoutMs = -1, tries = -1;
    ASSERT_EQ(PingCreate(&major, &minor, &timeoutMs, &tries, ctx.Get(), version), 0);
    ASSERT_NE(std::memchr(version, '\0', sizeof version), nullptr);
    EXPECT_EQ(std::string(version).rfind("Sondar ", 0), 0u) << version;
    EXPECT_EQ(major, VersionMajor);
    EXPECT_EQ(minor, VersionMinor);
    EXPECT_GT(timeoutMs, 0);
    EXPECT_GT(tries, 0);

    ASSERT_EQ(PingOpen(Loopback, ctx.Get()), 0)
        << "neither an ICMP datagram socket (net.ipv4.ping_group_range) nor a raw ICMP socket (root) "
           "could be opened";
    EXPECT_EQ(Ping(ctx.Get()), 0);
    EXPECT_EQ(Ping(ctx.Get()), 0) << "a second Ping on the same context must answer too";
    EXPECT_EQ(PingDelete(), 0);
    EXPECT_EQ(PingClose(ctx.Get()), 0);
    EXPECT_LT(Ping(ctx.Get()), 0) << "Ping after PingClose";
}

TEST(SondarApi, PingCreateAcceptsNullOutValues)
{
    EXPECT_EQ(PingCreate(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    char version[SONDAR_VERSION_SIZE] = {};
    EXPECT_EQ(PingCreate(nullptr, nullptr, nullptr, nullptr, nullptr, version), 0);
    EXPECT_GT(std::strlen(version), 0u);
}

TEST(SondarApi, BadAddressTextIsRefusedAndLeavesAClosedContext)
{
    // The last entry fills a 16-byte field without a NUL: no more than 16 bytes may be read.
    const char unterminated[16] = {'1', '2', '7', '.', '0', '0', '0', '.', '0', '0', '0', '.', '0', '0', '0', '1'};
    struct Case {
        const char *Name;
        const char *Text;
    } cases[] = {
        {"empty", ""},          {"host name", "localhost"}, {"short form", "127.1"},
        {"octet above 255", "127.0.0.256"}, {"trailing blank", "127.0.0.1 "}, {"IPv6", "::1"},
        {"null", nullptr},      {"unterminated field", unterminated},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ContextBuffer ctx;
        std::memset(ctx.Bytes, 0x5c, sizeof ctx.Bytes);
        ASSERT_EQ(PingCreate(nullptr, nullptr, nullptr, nullptr, ctx.Get(), nullptr), 0);
        EXPECT_LT(PingOpen(c.Text, ctx.Get()), 0);
        EXPECT_LT(Ping(ctx.Get()), 0);
        EXPECT_EQ(PingClose(ctx.Get()), 0);
    }
    EXPECT_LT(PingOpen(Loopback, nullptr), 0);
}

TEST(SondarApi, ContextsThatWereNeverOpenedAreRefused)
{
    EXPECT_LT(Ping(nullptr), 0);
    EXPECT_EQ(PingClose(nullptr), 0);
    for (unsigned char fill : {0x00, 0xff, 0x41}) {
        SCOPED_TRACE(int(fill));
        ContextBuffer ctx;
        std::memset(ctx.Bytes, fill, sizeof ctx.Bytes);
        EXPECT_LT(Ping(ctx.Get()), 0);
        EXPECT_EQ(PingClose(ctx.Get()), 0);
    }
}

// The second PingClose must not close whatever descriptor reused the number in between.
TEST(SondarApi, SecondPingCloseLeavesAReusedDescriptorAlone)
{
    ContextBuffer ctx;
    PingCreate(nullptr, nullptr, nullptr, nullptr, ctx.Get(), nullptr);
    ASSERT_EQ(PingOpen(Loopback, ctx.Get()), 0) << "no ICMP socket could be opened";
    EchoState state{};
    ASSERT_TRUE(LoadOpenState(ctx.Get(), state));
    EXPECT_EQ(PingClose(ctx.Get()), 0);

    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    EXPECT_EQ(PingClose(ctx.Get()), 0);
    EXPECT_EQ(PingClose(ctx.Get()), 0);
    EXPECT_NE(fcntl(pipeFds[0], F_GETFD), -1) << "descriptor " << pipeFds[0] << " was closed";
    EXPECT_NE(fcntl(pipeFds[1], F_GETFD), -1) << "descriptor " << pipeFds[1] << " was closed";
    EXPECT_TRUE(pipeFds[0] == state.Fd || pipeFds[1] == state.Fd) << "the number was not reused";
    close(pipeFds[0]);
    close(pipeFds[1]);
}

class SondarKind : public ::testing::TestWithParam<SocketKind> {};

std::string KindName(const ::testing::TestParamInfo<SocketKind> &param)
{
    return param.param == SocketKind::Raw ? "Raw" : "Datagram";
}

// Each socket kind answers on loopback and reports no answer when the kernel ignores echoes.
TEST_P(SondarKind, AnswersOnLoopbackAndTimesOutWhenEchoesAreIgnored)
{
    const SocketKind kind = GetParam();
    std::string why = RunInPrivateNet([&] {
        // Open the unprivileged ICMP socket to every group, in this namespace only.
        ASSERT_TRUE(WriteSysctl("net/ipv4/ping_group_range", "0 2147483647"));
        ContextBuffer ctx;
        ASSERT_EQ(OpenEcho(Loopback, ctx.Get(), kind), EchoOk) << std::strerror(errno);
        EchoState state{};
        ASSERT_TRUE(LoadOpenState(ctx.Get(), state));
        EXPECT_EQ(state.Kind, kind);
        EXPECT_EQ(Echo(ctx.Get(), 2000, 2), EchoOk);

        ASSERT_TRUE(WriteSysctl("net/ipv4/icmp_echo_ignore_all", "1"));
        EXPECT_EQ(Echo(ctx.Get(), 50, 2), EchoNoAnswer) << "our own requests seen on loopback are no reply";
        ASSERT_TRUE(WriteSysctl("net/ipv4/icmp_echo_ignore_all", "0"));
        EXPECT_EQ(Echo(ctx.Get(), 2000, 2), EchoOk);
        CloseEcho(ctx.Get());
        EXPECT_EQ(Echo(ctx.Get(), 50, 1), EchoNotOpen);
    });
    if (!why.empty())
        GTEST_SKIP() << why;
}

INSTANTIATE_TEST_SUITE_P(Kinds, SondarKind, ::testing::Values(SocketKind::Datagram, SocketKind::Raw), KindName);

TEST(SondarOpen, PrefersTheDatagramSocketWhereItIsAllowed)
{
    std::string why = RunInPrivateNet([] {
        ASSERT_TRUE(WriteSysctl("net/ipv4/ping_group_range", "0 2147483647"));
        ContextBuffer ctx;
        ASSERT_EQ(PingOpen(Loopback, ctx.Get()), 0);
        EchoState state{};
        ASSERT_TRUE(LoadOpenState(ctx.Get(), state));
        EXPECT_EQ(state.Kind, SocketKind::Datagram);
        EXPECT_EQ(Ping(ctx.Get()), 0);
        PingClose(ctx.Get());

        ASSERT_TRUE(WriteSysctl("net/ipv4/ping_group_range", "1 0"));
        ASSERT_EQ(PingOpen(Loopback, ctx.Get()), 0);
        ASSERT_TRUE(LoadOpenState(ctx.Get(), state));
        EXPECT_EQ(state.Kind, SocketKind::Raw) << "falls back to the raw socket as root";
        EXPECT_EQ(Ping(ctx.Get()), 0);
        PingClose(ctx.Get());
    });
    if (!why.empty())
        GTEST_SKIP() << why;
}

// A raw socket sees every ICMP packet of the host: only the reply to this Ping may count.
// The kernel's own answers are off, so every reply below is forged by the test.
TEST(SondarRaw, AcceptsOnlyTheReplyToItsOwnRequest)
{
    std::string why = RunInPrivateNet([] {
        ASSERT_TRUE(WriteSysctl("net/ipv4/icmp_echo_ignore_all", "1"));
        ContextBuffer ctx;
        ASSERT_EQ(OpenEcho(Loopback, ctx.Get(), SocketKind::Raw), EchoOk) << std::strerror(errno);
        int forger = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        int otherHost = socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        ASSERT_GE(forger, 0);
        ASSERT_GE(otherHost, 0);
        sockaddr_in other{};
        other.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.2", &other.sin_addr);
        ASSERT_EQ(bind(otherHost, reinterpret_cast<sockaddr *>(&other), sizeof other), 0) << std::strerror(errno);

        EchoState s{};
        ASSERT_TRUE(LoadOpenState(ctx.Get(), s));
        // Replies queued before the Ping starts; the next request carries s.NextSeq.
        SendTo127(forger, EchoPacket(IcmpEchoReply, uint16_t(s.Id + 1), s.NextSeq, s.Token)); // other id
        SendTo127(forger, EchoPacket(IcmpEchoReply, s.Id, s.NextSeq, s.Token ^ 1));          // other payload
        SendTo127(forger, EchoPacket(IcmpEchoReply, s.Id, uint16_t(s.NextSeq - 1), s.Token)); // older Ping
        SendTo127(forger, EchoPacket(IcmpEchoReply, s.Id, uint16_t(s.NextSeq + 1), s.Token)); // not sent yet
        SendTo127(otherHost, EchoPacket(IcmpEchoReply, s.Id, s.NextSeq, s.Token));           // other source
        EXPECT_EQ(Echo(ctx.Get(), 100, 1), EchoNoAnswer);

        ASSERT_TRUE(LoadOpenState(ctx.Get(), s));
        SendTo127(forger, EchoPacket(IcmpEchoReply, s.Id, s.NextSeq, s.Token));
        EXPECT_EQ(Echo(ctx.Get(), 2000, 1), EchoOk);

        close(forger);
        close(otherHost);
        CloseEcho(ctx.Get());
    });
    if (!why.empty())
        GTEST_SKIP() << why;
}
