// Tests of the UDP client over real loopback sockets: the exchange, the time-out, the sender
// check, stale and queued replies, the receive buffer limit and injected socket errors.
#include "udp/UdpClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

namespace {

// A plain UDP socket on 127.0.0.1 with a free port, standing in for an instrument.
class Peer {
public:
    Peer()
    {
        Fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(Fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
        socklen_t length = sizeof addr;
        ::getsockname(Fd, reinterpret_cast<sockaddr *>(&addr), &length);
        BoundPort = ntohs(addr.sin_port);
        timeval wait{2, 0};
        ::setsockopt(Fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~Peer() { ::close(Fd); }

    // Receives one datagram and remembers its sender.
    std::string Receive()
    {
        char buffer[70000];
        socklen_t length = sizeof From;
        const ssize_t got = ::recvfrom(Fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&From), &length);
        return got < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(got));
    }
    void Reply(const std::string &bytes)
    {
        ::sendto(Fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&From), sizeof From);
    }
    // Sends from this socket to where the other peer last heard from.
    void ReplyAs(const Peer &other, const std::string &bytes)
    {
        ::sendto(Fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&other.From), sizeof other.From);
    }

    uint16_t BoundPort = 0;

private:
    int Fd = -1;
    sockaddr_in From{};
};

struct UdpClientTest : ::testing::Test {
    UdpClientTest()
    {
        Client.Host = "127.0.0.1";
        Client.Port = Instrument.BoundPort;
        Client.ReceiveTimeout = 300;
    }
    void Send(const std::string &text) { Client.Send(text.data(), text.size()); }
    std::string Received(std::size_t length) const
    {
        return std::string(reinterpret_cast<const char *>(Client.Buffer()), length);
    }

    Peer Instrument;
    udp::UdpClient Client;
};

TEST_F(UdpClientTest, SendsOneDatagramAndTakesTheReply)
{
    Send("$L66;");
    EXPECT_EQ(Instrument.Receive(), "$L66;");
    Instrument.Reply("ok");
    const std::size_t length = Client.Receive();
    EXPECT_EQ(Received(length), "ok");
}

TEST_F(UdpClientTest, SilenceAndAnEmptyDatagramBothGiveNothing)
{
    Client.ReceiveTimeout = 30;
    Send("$G;");
    Instrument.Receive();
    EXPECT_EQ(Client.Receive(), 0u);
    Instrument.Reply("");
    EXPECT_EQ(Client.Receive(), 0u);
}

TEST_F(UdpClientTest, DropsDatagramsFromOtherSendersAndKeepsWaiting)
{
    Peer stranger;
    Send("$I;");
    Instrument.Receive();
    stranger.ReplyAs(Instrument, "stray");
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Instrument.Reply("real");
    });
    const std::size_t length = Client.Receive();
    late.join();
    EXPECT_EQ(Received(length), "real");

    Client.ReceiveTimeout = 50;
    Send("$I;");
    Instrument.Receive();
    stranger.ReplyAs(Instrument, "stray");
    EXPECT_EQ(Client.Receive(), 0u);
}

TEST_F(UdpClientTest, RepliesQueuedBeforeTheSendAreStale)
{
    Client.ReceiveTimeout = 50;
    Send("$G;");
    Instrument.Receive();
    EXPECT_EQ(Client.Receive(), 0u); // the instrument is late
    Instrument.Reply("late 1");
    Instrument.Reply("late 2");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Send("$S;");
    Instrument.Receive();
    EXPECT_EQ(Client.Receive(), 0u); // the late replies do not pass for this one's
    Instrument.Reply("stop");
    EXPECT_EQ(Received(Client.Receive()), "stop");
}

TEST_F(UdpClientTest, TakesTheFirstOfTheRepliesAlreadyQueued)
{
    Peer stranger;
    Send("$I;");
    Instrument.Receive();
    stranger.ReplyAs(Instrument, "stray");
    Instrument.Reply("reply");
    Instrument.Reply("copy");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(Received(Client.Receive()), "reply");
    Send("$G;"); // the copy is dropped as stale
    Instrument.Receive();
    Instrument.Reply("go");
    EXPECT_EQ(Received(Client.Receive()), "go");
}

// After a time-out the next send waits for the late reply, up to the horizon, and drops it.
TEST_F(UdpClientTest, LateReplyIsAwaitedAndDroppedBeforeTheNextSend)
{
    Client.ReceiveTimeout = 50;
    EXPECT_EQ(Client.LateHorizon(), std::chrono::milliseconds(udp::UdpClient::MinLateHorizonMs));
    Send("$R1;");
    Instrument.Receive();
    EXPECT_EQ(Client.Receive(), 0u);
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100)); // 50 ms past the time-out
        Instrument.Reply("block 1");
    });
    Send("$R2;"); // returns only once the late reply is in
    late.join();
    EXPECT_EQ(Instrument.Receive(), "$R2;");
    Instrument.Reply("block 2");
    EXPECT_EQ(Received(Client.Receive()), "block 2");

    // A reply that never comes holds the next send only until the horizon.
    Send("$R3;");
    Instrument.Receive();
    EXPECT_EQ(Client.Receive(), 0u);
    const auto before = std::chrono::steady_clock::now();
    Send("$R4;");
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(2));
    EXPECT_EQ(Instrument.Receive(), "$R4;");
    Instrument.Reply("block 4"); // alone: the reply to R3 counts as lost
    EXPECT_EQ(Received(Client.Receive()), "block 4");
}

// A request given up right after its send (its reply never received): the reply, coming only
// after the next request has been asked for, is awaited and dropped before that one goes out.
TEST_F(UdpClientTest, AForgoneRequestsReplyIsDroppedBeforeTheNextSend)
{
    Send("$R1;");
    Instrument.Receive();
    Client.Forgo();
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Instrument.Reply("block 1");
    });
    Send("$R2;"); // returns only once the reply to R1 is in
    late.join();
    EXPECT_EQ(Instrument.Receive(), "$R2;");
    Instrument.Reply("block 2");
    EXPECT_EQ(Received(Client.Receive()), "block 2");
}

// An owed reply that missed its horizon and comes right before the current one: the expected
// length picks the reply; two of the same length give none.
TEST_F(UdpClientTest, HeldBackReplyBeforeTheCurrentOne)
{
    Client.ReceiveTimeout = 50;
    struct Case {
        const char *Name;
        std::size_t Expected;
        std::string Held, Current;
        std::string Taken;
    } cases[] = {
        {"same length", 7, "block 1", "block 2", ""},
        {"any length", 0, "$L5;", "status!", ""},
        {"expected second", 7, "$L5;", "status!", "status!"},
        {"expected first", 4, "$L5;", "status!", "$L5;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Send("$X;");
        Instrument.Receive();
        EXPECT_EQ(Client.Receive(), 0u);
        Send("$Y;"); // after the horizon
        Instrument.Receive();
        Instrument.Reply(c.Held);
        Instrument.Reply(c.Current);
        EXPECT_EQ(Received(Client.Receive(c.Expected)), c.Taken);
    }
}

// A reply taken alone after an owed one may have been the old reply: when the request's own reply
// then comes right before the next request's, neither is taken for the next one. Once the
// replies are in step, a reply alone is taken again.
TEST_F(UdpClientTest, AReplyStragglingAfterOneTakenAloneIsNotTheNextOnes)
{
    Client.ReceiveTimeout = 50;
    Send("$R1;");
    Instrument.Receive();
    EXPECT_EQ(Client.Receive(7), 0u);
    Send("$R1;"); // after the horizon: asked again
    Instrument.Receive();
    Instrument.Reply("block 1"); // the first request's reply, or the second's: it is taken
    EXPECT_EQ(Received(Client.Receive(7)), "block 1");
    Send("$R2;");
    Instrument.Receive();
    Instrument.Reply("block 1"); // the second request's reply, later still
    Instrument.Reply("block 2");
    EXPECT_EQ(Client.Receive(7), 0u);
    Send("$R2;");
    Instrument.Receive();
    Instrument.Reply("block 2");
    EXPECT_EQ(Received(Client.Receive(7)), "block 2");
    Send("$R3;");
    Instrument.Receive();
    Instrument.Reply("block 3");
    EXPECT_EQ(Received(Client.Receive(7)), "block 3");
}

// A copy of the current reply does not stand for the old reply still owed: the client waits on,
// and the old one, when it comes, makes the current one ambiguous.
TEST_F(UdpClientTest, ACopyPaysNoOwedReply)
{
    Client.ReceiveTimeout = 50;
    Send("$X;");
    Instrument.Receive();
    EXPECT_EQ(Client.Receive(), 0u);
    Send("$Y;"); // after the horizon: the reply to X is still owed
    Instrument.Receive();
    Instrument.Reply("reply Y");
    Instrument.Reply("reply Y");
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Instrument.Reply("reply X");
    });
    EXPECT_EQ(Client.Receive(7), 0u);
    Send("$Z;"); // in step again: the reply to X was accounted for
    Instrument.Receive();
    late.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Instrument.Reply("reply Z");
    EXPECT_EQ(Received(Client.Receive(7)), "reply Z");
}

TEST_F(UdpClientTest, CutsADatagramLongerThanTheBuffer)
{
    Send("$R1;");
    Instrument.Receive();
    Instrument.Reply(std::string(10000, 'x'));
    EXPECT_EQ(Client.Receive(), udp::UdpClient::BufferSize);
}

TEST_F(UdpClientTest, SocketErrorsRaise)
{
    Client.Host = "not an address";
    EXPECT_THROW(Send("$G;"), udp::SocketError);

    Client.Host = "255.255.255.255"; // broadcast is refused without SO_BROADCAST
    EXPECT_THROW(Send("$G;"), udp::SocketError);

    Client.Host = "127.0.0.1";
    auto fault = std::make_unique<udp::FaultTransport>(std::make_unique<udp::SocketTransport>());
    udp::FaultTransport &faults = *fault;
    Client.SetTransport(std::move(fault));
    faults.FailSends(1);
    EXPECT_THROW(Send("$G;"), udp::SocketError);
    Send("$S;"); // the injected failure is spent; the datagram goes out
    EXPECT_EQ(Instrument.Receive(), "$S;");
    faults.FailReceives(1, ECONNREFUSED);
    try {
        Client.Receive();
        ADD_FAILURE() << "no exception";
    } catch (const udp::SocketError &e) {
        EXPECT_EQ(e.Error(), ECONNREFUSED);
    }
}

} // namespace
