// McaSimProgramTest.cpp - the mcasim program run as a child process: its help, its refusals and
// serving instruments until SIGTERM.
#include "UdpPeer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Passed to posix_spawn, so the child runs with the test's own environment.
extern char **environ;

namespace mcasim {
namespace {

// A running mcasim with standard output and error on pipes. Line takes standard output line by
// line through the Pending buffer; Wait drains what is left of both pipes, reaps the child and
// sets Pid to -1, so the destructor only kills and reaps a child that Wait has not yet collected.
class Child {
public:
    explicit Child(const std::vector<std::string> &args)
    {
        int out[2], err[2];
        // The originals close at exec while the dup2 copies on 1 and 2 stay open in the child. The
        // child therefore holds one write end per pipe, and the parent's reads see end of file
        // once it exits.
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_adddup2(&fa, err[1], 2);
        // argv[0] is the program path itself, then the given arguments. argv points into the
        // strings of all, which must live until posix_spawn returns.
        std::vector<std::string> all{MCASIM_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (std::string &a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&Pid, MCASIM_PROGRAM, &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        // The parent's write ends are closed at once. While one stayed open, read on Out or Err
        // would never reach end of file, and ReadAll in Wait would block for good.
        close(out[1]);
        close(err[1]);
        Out = out[0];
        Err = err[0];
        if (rc != 0)
            throw std::runtime_error("cannot start mcasim");
    }
    ~Child()
    {
        // After a failed assertion the child is still running: SIGKILL then waitpid, so it neither
        // outlives the test nor stays a zombie.
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
        close(Out);
        close(Err);
    }

    // One line of standard output, or nullopt at the end of output or after the wait.
    std::optional<std::string> Line(int waitMs = 10000)
    {
        // The deadline is fixed once for the whole line: with waitMs 10000 and two partial reads 3
        // s apart, 4 s remain for the rest.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;) {
            // A complete line already buffered is returned without polling. The remainder stays in
            // Pending for the next call or for Wait.
            const size_t nl = Pending.find('\n');
            if (nl != std::string::npos) {
                std::string line = Pending.substr(0, nl);
                Pending.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd p{Out, POLLIN, 0};
            // Anything but one ready descriptor, whether time out or error, gives nullopt. Bytes
            // of an unfinished line stay in Pending.
            if (left.count() <= 0 || poll(&p, 1, int(left.count())) != 1)
                return std::nullopt;
            char buf[4096];
            const ssize_t n = read(Out, buf, sizeof buf);
            // A read of 0 means the child closed standard output, normally by exiting.
            if (n <= 0)
                return std::nullopt;
            Pending.append(buf, size_t(n));
        }
    }

    // Reads until end of file, so it blocks until every write end of the pipe is closed.
    static std::string ReadAll(int fd)
    {
        std::string all;
        char buf[4096];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
            all.append(buf, size_t(n));
        return all;
    }

    // Exit status after the output is drained; -1 when it did not exit normally.
    int Wait(std::string *out = nullptr, std::string *err = nullptr)
    {
        // Both pipes are drained before waitpid, and Pending goes first so lines already read stay
        // in order.
        const std::string o = Pending + ReadAll(Out), e = ReadAll(Err);
        int status = 0;
        waitpid(Pid, &status, 0);
        Pid = -1;
        if (out)
            *out = o;
        if (err)
            *err = e;
        // A death by signal gives -1, so an expected 0 after SIGTERM shows that the program ended
        // itself normally.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Public so that tests can signal the child.
    pid_t Pid = -1;

private:
    int Out = -1, Err = -1;
    std::string Pending;
};

TEST(McaSimProgram, HelpDocumentsHowToStartInstruments)
{
    Child c({"--help"});
    std::string out;
    EXPECT_EQ(c.Wait(&out), 0);
    // Each text is looked for as a substring of standard output, value syntax included.
    for (const char *option : {"--instrument ADDRESS:MODEL", "--port", "--clock-scale", "--seed",
                               "--late TIMEOUT_MS:FACTOR[:PERCENT]", "--lost PERCENT", "--duplicate PERCENT",
                               "--short BYTES[:PERCENT]", "--held PERCENT", "--verbose", "SIGINT", "SIGTERM"})
        EXPECT_NE(out.find(option), std::string::npos) << option;
}

TEST(McaSimProgram, RefusalsExitNonZeroWithAClearMessage)
{
    // A port held on 127.0.0.2, so that the program's bind there fails.
    const int held = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the kernel choose a free port, which getsockname reads back. The program's bind
    // to the same address and port then fails, the case expecting exit 1.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.2", &a.sin_addr);
    ASSERT_EQ(bind(held, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(held, reinterpret_cast<sockaddr *>(&a), &len);
    const std::string heldPort = std::to_string(ntohs(a.sin_port));

    struct Case {
        std::vector<std::string> Args;
        int Exit;
        std::string Message;
    };
    // Argument refusals expect exit 2, the failed bind expects 1, and each Message must appear in
    // standard error.
    const Case cases[] = {
        {{"--instrument", "192.168.1.5:2", "--port", "0"}, 2, "not a loopback address"},
        {{"--instrument", "0.0.0.0:2", "--port", "0"}, 2, "not a loopback address"},
        {{"--instrument", "10.1.2.3:2"}, 2, "not a loopback address"},
        {{"--instrument", "localhost:2"}, 2, "not an IPv4 address"},
        {{"--instrument", "127.0.0.2:2", "--port", heldPort}, 1, "cannot bind 127.0.0.2:" + heldPort},
        {{"--instrument", "127.0.0.2:7"}, 2, "bad model"},
        {{"--instrument", "127.0.0.2"}, 2, "ADDRESS:MODEL"},
        {{"--port", "70000"}, 2, "bad port"},
        {{"--clock-scale", "-1"}, 2, "bad clock scale"},
        {{"--late", "110"}, 2, "TIMEOUT_MS:FACTOR[:PERCENT]"},
        {{"--late", "110:x"}, 2, "bad lateness factor"},
        {{"--late", "110:2:101"}, 2, "bad percentage"},
        {{"--lost", "101"}, 2, "bad percentage"},
        {{"--short", "many"}, 2, "bad byte count"},
        {{"--held"}, 2, "--held needs a value"},
        {{"--lost", "50", "--duplicate", "30", "--late", "110:1:30"}, 2, "add up to more than 100"},
        {{"--frobnicate"}, 2, "unknown option"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Args.back());
        Child child(c.Args);
        std::string out, err;
        EXPECT_EQ(child.Wait(&out, &err), c.Exit);
        EXPECT_NE(err.find(c.Message), std::string::npos) << err;
    }
    close(held);
}

TEST(McaSimProgram, LateOptionDelaysTheReplies)
{
    Child c({"--instrument", "127.0.0.5:2", "--port", "0", "--late", "40:1.5"});
    const std::optional<std::string> line = c.Line();
    ASSERT_TRUE(line.has_value());
    const uint16_t port = uint16_t(std::stoi(line->substr(line->rfind(':') + 1)));
    test::UdpPeer peer;
    const auto sent = std::chrono::steady_clock::now();
    peer.Send("127.0.0.5", port, "$G;");
    const std::optional<test::Datagram> d = peer.Receive();
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->Bytes, "$G;");
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(100)); // 40 + 1.5 x 40
    kill(c.Pid, SIGTERM);
    EXPECT_EQ(c.Wait(), 0);
}

TEST(McaSimProgram, FaultOptionsShapeTheReplies)
{
    struct Case {
        std::vector<std::string> Options;
        std::vector<std::string> Expected; // what arrives after "$G;" then "$S;"
    };
    const Case cases[] = {
        {{"--lost", "100"}, {}},
        {{"--duplicate", "100"}, {"$G;", "$G;", "$S;", "$S;"}},
        {{"--short", "2"}, {"$G", "$S"}},
        {{"--held", "100"}, {}}, // each held for a next reply, itself held (the shares test sees them come)
        {{"--lost", "0", "--duplicate", "0"}, {"$G;", "$S;"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Options.front() + " " + c.Options[1]);
        std::vector<std::string> args{"--instrument", "127.0.0.5:2", "--port", "0"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        Child child(args);
        const std::optional<std::string> line = child.Line();
        ASSERT_TRUE(line.has_value());
        const uint16_t port = uint16_t(std::stoi(line->substr(line->rfind(':') + 1)));
        test::UdpPeer peer;
        peer.Send("127.0.0.5", port, "$G;");
        peer.Send("127.0.0.5", port, "$S;");
        std::vector<std::string> got;
        // Reading stops at the first 200 ms without a datagram. With lost or held replies nothing
        // comes, and got stays empty.
        for (std::optional<test::Datagram> d; (d = peer.Receive(200));)
            got.push_back(d->Bytes);
        EXPECT_EQ(got, c.Expected);
        // Each case has its own child, ended here before the next case starts.
        kill(child.Pid, SIGTERM);
        EXPECT_EQ(child.Wait(), 0);
    }
}

TEST(McaSimProgram, ServesInstrumentsUntilSigterm)
{
    // Clock scale 0 freezes the acquisitions. --verbose makes the program print each datagram it
    // receives, which is read further down.
    Child c({"--instrument", "127.0.0.2:1", "--instrument", "127.0.0.4:3", "--port", "0", "--clock-scale", "0",
             "--verbose"});
    struct Served {
        std::string Address;
        uint16_t Port;
    };
    std::vector<Served> served;
    // Announcements come in --instrument order, numbered from 1, with the model name and number;
    // the address and port follow " on ".
    for (const char *expected : {"instrument 1 Quorra (model 1) on 127.0.0.2:",
                                 "instrument 2 Quissa( + MCS) (model 3) on 127.0.0.4:"}) {
        const std::optional<std::string> line = c.Line();
        ASSERT_TRUE(line.has_value());
        const size_t at = line->find(expected);
        ASSERT_NE(at, std::string::npos) << *line;
        // The + 4 skips " on ". The address runs to the colon and the port follows it.
        const std::string where = line->substr(line->find(" on ") + 4);
        const size_t colon = where.find(':');
        served.push_back({where.substr(0, colon), uint16_t(std::stoi(where.substr(colon + 1)))});
    }

    test::UdpPeer peer;
    for (const Served &s : served) {
        peer.Send(s.Address, s.Port, "$I;");
        const std::optional<test::Datagram> d = peer.Receive();
        ASSERT_TRUE(d.has_value());
        // An eight-byte status whose first byte is 'D': the instrument was never started.
        EXPECT_EQ(d->Bytes.size(), 8u);
        EXPECT_EQ(d->Bytes[0], 'D');
        // The reply comes from the port the instrument announced.
        EXPECT_EQ(d->FromPort, s.Port);
    }
    // The traffic lines come in the order sent, because the peer waited for each reply before
    // sending the next command.
    for (const char *traffic : {"mcasim: 1 <- $I;", "mcasim: 2 <- $I;"}) {
        const std::optional<std::string> line = c.Line();
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(*line, traffic);
    }

    kill(c.Pid, SIGTERM);
    std::string rest;
    // After SIGTERM the rest of standard output, drained by Wait, should end with the stop
    // message.
    EXPECT_EQ(c.Wait(&rest), 0);
    EXPECT_NE(rest.find("mcasim: stopped"), std::string::npos) << rest;
}

} // namespace
} // namespace mcasim
