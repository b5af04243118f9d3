// McaSim.cpp - the simulator's sockets, serving thread, clock and fault injection. Every
// instrument owns one UDP socket on its loopback address; one thread polls them all and answers
// from the instrument's own socket, so the reply's source is the instrument's address and port.
// All state sits behind one mutex; the instruments' acquisitions advance lazily on the
// simulated clock whenever a datagram arrives or a test looks at them.
#include "McaSim.h"

#include "SimInstrument.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <cmath>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

namespace mcasim {
namespace {

// Also caps the Oversize fault's padding, so a fault asking for more bytes still yields a datagram
// the kernel will send.
constexpr size_t MaxUdpPayload = 65507; // largest datagram IPv4 can carry
// Receive stops after this many even if more are queued; the rest stay in the socket, and poll
// reports it readable again in the next round.
constexpr int MaxDatagramsPerRound = 64; // per socket and poll round, so no instrument starves

std::string Errno(const std::string &what) { return what + ": " + std::strerror(errno); }

// Port 0 is passed through unchanged, so binding the result lets the kernel choose the port.
sockaddr_in LoopbackAddress(const std::string &text, uint16_t port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (inet_pton(AF_INET, text.c_str(), &a.sin_addr) != 1)
        throw std::runtime_error("mcasim: '" + text + "' is not an IPv4 address");
    if ((ntohl(a.sin_addr.s_addr) >> 24) != 127)
        throw std::runtime_error("mcasim: " + text + " is not a loopback address (127.x.x.x)");
    return a;
}

// The socket is non-blocking so that Receive can read until EAGAIN without stalling the serving
// thread while it holds the mutex. The caller owns the returned descriptor.
int BoundUdpSocket(const sockaddr_in &at, uint16_t *boundPort)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error(Errno("mcasim: socket"));
    if (bind(fd, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0) {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &at.sin_addr, text, sizeof text);
        // The message is built before close so that errno still describes the failed bind.
        const std::string msg =
            Errno("mcasim: cannot bind " + std::string(text) + ":" + std::to_string(ntohs(at.sin_port)));
        close(fd);
        throw std::runtime_error(msg);
    }
    sockaddr_in got{};
    socklen_t len = sizeof got;
    // Reads back the port the kernel chose when the address asked for port 0, so Port() can report
    // it.
    getsockname(fd, reinterpret_cast<sockaddr *>(&got), &len);
    *boundPort = ntohs(got.sin_port);
    return fd;
}

void SendTo(int fd, const sockaddr_in &to, const std::string &bytes)
{
    // A lost reply is what an instrument on a busy network does too; nothing to report.
    (void)sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&to), sizeof to);
}

} // namespace

// Example: timeoutMs 200 and lateBy 0.5 give lround(200 * 1.5) = 300 ms. Negative inputs count as
// 0, so timeoutMs -5 gives no delay. A Count of -1 is never decremented by TakeFault, so the fault
// stays until ClearFaults.
Fault PastTimeout(int timeoutMs, double lateBy, char onlyLetter, double probability)
{
    Fault f;
    f.Kind = FaultKind::Delay;
    f.Count = -1;
    f.DelayMs = static_cast<int>(std::lround(std::max(timeoutMs, 0) * (1 + std::max(lateBy, 0.0))));
    f.OnlyLetter = onlyLetter;
    f.Probability = probability;
    return f;
}

struct Simulator::Impl {
    using Clock = std::chrono::steady_clock;

    struct Outgoing {
        sockaddr_in To{};
        std::string Bytes;
    };

    struct Instrument {
        explicit Instrument(const InstrumentConfig &c) : Config(c), Sim(c) {}
        InstrumentConfig Config;
        int Fd = -1;
        uint16_t BoundPort = 0;
        detail::SimInstrument Sim;
        std::vector<LoggedDatagram> Log;
        std::deque<Fault> Faults;
        std::vector<Outgoing> Held; // LateReply: sent just before the next reply
        // Answer counts every reply here under the kind TakeFault chose for it, including None.
        std::array<int, size_t(FaultKind::OtherAddress) + 1> Applied{}; // replies per fault kind
    };

    struct Delayed {
        Clock::time_point Due;
        // Indexes Instruments. Instruments are only ever appended, so the index stays valid until
        // the reply fires.
        size_t Index = 0;
        Outgoing Reply;
    };

    // Guards every member below. The serving thread holds it except while polling and while
    // calling the observer.
    mutable std::mutex Mu;
    std::vector<std::unique_ptr<Instrument>> Instruments;
    double Scale = 1;
    // SimNow is SimBase + Scale * wall seconds since WallBase. For example, SimBase 10, Scale 2
    // and 1.5 s elapsed give 13.
    double SimBase = 0;           // simulated seconds at WallBase
    Clock::time_point WallBase = Clock::now();
    // The serving thread polls WakeRead, so a byte written to WakeWrite ends its poll early.
    int WakeRead = -1, WakeWrite = -1;
    int OtherFd = -1;             // the socket OtherAddress replies come from
    std::vector<Delayed> Pending; // Delay faults waiting for their time
    DatagramObserver Observer;
    std::mt19937_64 FaultRng;     // decides which replies a fault with a Probability affects
    std::thread Thread;
    bool Running = false, Stopping = false;

    double SimNow() const
    {
        return SimBase + Scale * std::chrono::duration<double>(Clock::now() - WallBase).count();
    }

    Instrument &At(int index) const
    {
        if (index < 0 || size_t(index) >= Instruments.size())
            throw std::out_of_range("mcasim: no instrument " + std::to_string(index));
        return *Instruments[size_t(index)];
    }

    // The pipe is non-blocking, so writing to a full pipe fails instead of blocking. Serve drains
    // it each round, and a single unread byte is enough to end a poll.
    void Wake() const
    {
        const char b = 1;
        (void)!write(WakeWrite, &b, 1);
    }

    // Replies held by LateReply go out first, always from the instrument's own socket, so each
    // arrives just before the current reply. The current reply is sent from fd, which may be
    // OtherFd.
    void Emit(Instrument &in, const Outgoing &reply, int fd)
    {
        for (const Outgoing &held : in.Held)
            SendTo(in.Fd, held.To, held.Bytes);
        in.Held.clear();
        SendTo(fd, reply.To, reply.Bytes);
    }

    // The first fault that applies to this command letter (and, for a fault with a Probability,
    // is drawn for this reply), used up by one reply.
    Fault TakeFault(Instrument &in, char letter)
    {
        // Faults are tried in injection order. A fault skipped by its probability draw stays
        // queued for later replies.
        for (auto it = in.Faults.begin(); it != in.Faults.end(); ++it) {
            if (it->OnlyLetter != 0 && it->OnlyLetter != letter)
                continue;
            // The generator is drawn only for letter-matching faults with a Probability below 1,
            // so the same seed and the same traffic give the same choices.
            if (it->Probability < 1 && std::uniform_real_distribution<double>(0, 1)(FaultRng) >= it->Probability)
                continue;
            const Fault f = *it;
            // Count 1 is erased after this use. A negative Count never reaches 0, so it persists.
            // f was copied first, and the loop returns at once, so the invalidated iterator is
            // never used.
            if (it->Count > 0 && --it->Count == 0)
                in.Faults.erase(it);
            return f;
        }
        return Fault{};
    }

    void Answer(size_t index, Outgoing reply, char letter)
    {
        Instrument &in = *Instruments[index];
        const Fault f = TakeFault(in, letter);
        ++in.Applied[size_t(f.Kind)];
        switch (f.Kind) {
        case FaultKind::None: Emit(in, reply, in.Fd); break;
        case FaultKind::Silence: break;
        case FaultKind::Delay:
            // A negative DelayMs counts as 0. SendDue emits the reply once its time has come.
            Pending.push_back({Clock::now() + std::chrono::milliseconds(std::max(f.DelayMs, 0)), index,
                               std::move(reply)});
            break;
        // The reply is kept unsent until the next Emit on this instrument, which may be a later
        // reply or a Delay firing. Restart discards it.
        case FaultKind::LateReply: in.Held.push_back(std::move(reply)); break;
        case FaultKind::Duplicate:
            Emit(in, reply, in.Fd);
            // Held is already empty here, so the second send repeats only this reply.
            Emit(in, reply, in.Fd);
            break;
        case FaultKind::Empty:
            reply.Bytes.clear();
            Emit(in, reply, in.Fd);
            break;
        case FaultKind::Short:
            // Example: with Bytes 5, a 12-byte reply becomes 5 bytes. A Bytes value larger than
            // the reply leaves it unchanged, and a negative value empties it.
            reply.Bytes.resize(std::min(reply.Bytes.size(), size_t(std::max(f.Bytes, 0))));
            Emit(in, reply, in.Fd);
            break;
        case FaultKind::Oversize:
            // Pads with zero bytes. Example: a 12-byte reply with Bytes 100000 becomes 65507
            // bytes. A Bytes value no larger than the reply changes nothing.
            if (f.Bytes > 0 && size_t(f.Bytes) > reply.Bytes.size())
                reply.Bytes.resize(std::min(size_t(f.Bytes), MaxUdpPayload), '\0');
            Emit(in, reply, in.Fd);
            break;
        case FaultKind::OtherAddress: Emit(in, reply, OtherFd); break;
        }
    }

    void Receive(size_t index, std::vector<std::pair<int, LoggedDatagram>> &seen)
    {
        // 65536 bytes exceed MaxUdpPayload, so no IPv4 datagram is truncated. Only the serving
        // thread calls this function.
        static thread_local std::vector<char> buffer(65536);
        Instrument &in = *Instruments[index];
        for (int n = 0; n < MaxDatagramsPerRound; ++n) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t got = recvfrom(in.Fd, buffer.data(), buffer.size(), 0,
                                         reinterpret_cast<sockaddr *>(&from), &len);
            if (got < 0)
                return; // EAGAIN: drained; anything else: nothing to answer
            LoggedDatagram d{std::string(buffer.data(), size_t(got)), Clock::now()};
            in.Log.push_back(d);
            // nullopt means the instrument sends no reply. The instrument catches up to the
            // current simulated time as it handles the datagram.
            std::optional<std::string> reply = in.Sim.Handle(d.Bytes, SimNow());
            if (reply)
                Answer(index, Outgoing{from, std::move(*reply)}, d.Bytes.size() > 1 ? d.Bytes[1] : 0);
            // The datagram stays in the log either way. The observer is only called later, after
            // Serve releases the mutex.
            if (Observer)
                seen.emplace_back(int(index), std::move(d));
        }
    }

    void SendDue()
    {
        const auto now = Clock::now();
        // Moves replies whose Due is at or before now to the tail, while the ones still waiting
        // keep their order.
        auto due = std::stable_partition(Pending.begin(), Pending.end(),
                                         [&](const Delayed &p) { return p.Due > now; });
        std::vector<Delayed> fire(std::make_move_iterator(due), std::make_move_iterator(Pending.end()));
        Pending.erase(due, Pending.end());
        // Due replies go out in deadline order. Replies with equal deadlines keep their queue
        // order.
        std::stable_sort(fire.begin(), fire.end(),
                         [](const Delayed &a, const Delayed &b) { return a.Due < b.Due; });
        for (const Delayed &p : fire) {
            Instrument &in = *Instruments[p.Index];
            Emit(in, p.Reply, in.Fd);
        }
    }

    // Each round locks to build the poll set, polls without the lock, then locks again to read and
    // answer. Slot 0 of fds is the wake pipe, so slot i is instrument i-1. An instrument added
    // during a poll is picked up in the next round.
    void Serve()
    {
        for (;;) {
            std::vector<pollfd> fds;
            int timeout = -1;
            {
                std::lock_guard lock(Mu);
                if (Stopping)
                    return;
                fds.push_back({WakeRead, POLLIN, 0});
                for (const auto &in : Instruments)
                    fds.push_back({in->Fd, POLLIN, 0});
                if (!Pending.empty()) {
                    auto first = std::min_element(Pending.begin(), Pending.end(),
                                                  [](const Delayed &a, const Delayed &b) { return a.Due < b.Due; });
                    // Rounding up keeps poll from waking before the deadline: 2.3 ms away becomes
                    // 3 ms. With nothing pending, the timeout of -1 waits until a socket or the
                    // pipe becomes readable.
                    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(first->Due - Clock::now());
                    timeout = int(std::max<int64_t>(wait.count(), 0));
                }
            }
            poll(fds.data(), fds.size(), timeout);
            std::vector<std::pair<int, LoggedDatagram>> seen;
            DatagramObserver observer;
            {
                std::lock_guard lock(Mu);
                // Checked again after poll, because Stop's wake byte is what ends the poll.
                if (Stopping)
                    return;
                char drain[64];
                while (read(WakeRead, drain, sizeof drain) > 0) {
                }
                for (size_t i = 1; i < fds.size(); ++i)
                    if (fds[i].revents & POLLIN)
                        Receive(i - 1, seen);
                SendDue();
                // The observer is copied and then called outside the lock, so it can call
                // Simulator methods without deadlocking on the non-recursive mutex.
                observer = Observer;
            }
            for (const auto &[index, d] : seen)
                observer(index, d);
        }
    }
};

// A negative clockScale becomes 0, which freezes simulated time. Seeding makes probabilistic
// faults repeat for the same seed.
Simulator::Simulator(double clockScale, uint64_t faultSeed) : d(std::make_unique<Impl>())
{
    d->FaultRng.seed(faultSeed);
    d->Scale = std::max(clockScale, 0.0);
    int p[2];
    if (pipe2(p, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::runtime_error(Errno("mcasim: pipe"));
    d->WakeRead = p[0];
    d->WakeWrite = p[1];
    uint16_t port = 0;
    d->OtherFd = BoundUdpSocket(LoopbackAddress("127.0.0.1", 0), &port);
}

Simulator::~Simulator()
{
    // The serving thread must end before the descriptors it polls are closed.
    Stop();
    for (const auto &in : d->Instruments)
        close(in->Fd);
    close(d->OtherFd);
    close(d->WakeRead);
    close(d->WakeWrite);
}

int Simulator::AddInstrument(const InstrumentConfig &config)
{
    const int kind = static_cast<int>(config.Kind);
    if (kind < 0 || kind > 3)
        throw std::runtime_error("mcasim: unknown model " + std::to_string(kind));
    const sockaddr_in at = LoopbackAddress(config.Address, config.Port);
    auto in = std::make_unique<Impl::Instrument>(config);
    // The socket is bound before the lock is taken. A bind failure throws without changing
    // Instruments.
    in->Fd = BoundUdpSocket(at, &in->BoundPort);
    std::lock_guard lock(d->Mu);
    d->Instruments.push_back(std::move(in));
    d->Wake(); // a running serving thread polls the new socket from its next round
    return int(d->Instruments.size()) - 1;
}

uint16_t Simulator::Port(int index) const
{
    std::lock_guard lock(d->Mu);
    return d->At(index).BoundPort;
}

std::string Simulator::Address(int index) const
{
    std::lock_guard lock(d->Mu);
    return d->At(index).Config.Address;
}

int Simulator::InstrumentCount() const
{
    std::lock_guard lock(d->Mu);
    return int(d->Instruments.size());
}

void Simulator::Start()
{
    std::lock_guard lock(d->Mu);
    if (d->Running)
        return;
    // Cleared so that Start works again after an earlier Stop.
    d->Stopping = false;
    d->Running = true;
    d->Thread = std::thread([this] { d->Serve(); });
}

void Simulator::Stop()
{
    {
        std::lock_guard lock(d->Mu);
        if (!d->Running)
            return;
        d->Stopping = true;
    }
    // The join happens outside the lock, because the thread needs Mu to see Stopping and return.
    d->Wake();
    d->Thread.join();
    std::lock_guard lock(d->Mu);
    d->Running = false;
}

void Simulator::SetClockScale(double scale)
{
    std::lock_guard lock(d->Mu);
    // Rebases the clock so simulated time is continuous. At SimNow 50, switching from scale 1 to
    // scale 10 keeps 50 and then adds 10 s per wall second.
    d->SimBase = d->SimNow();
    d->WallBase = Impl::Clock::now();
    d->Scale = std::max(scale, 0.0);
}

void Simulator::AdvanceClock(double seconds)
{
    std::lock_guard lock(d->Mu);
    // Non-positive values are ignored, so this never moves the clock back. Instruments catch up at
    // their next datagram or inspection.
    if (seconds > 0)
        d->SimBase += seconds;
}

void Simulator::InjectFault(int index, const Fault &fault)
{
    std::lock_guard lock(d->Mu);
    Impl::Instrument &in = d->At(index);
    // The index is validated even for ignored faults. New faults go to the back, so older matching
    // faults are used first.
    if (fault.Kind == FaultKind::None || fault.Count == 0)
        return;
    in.Faults.push_back(fault);
}

void Simulator::Restart(int index)
{
    std::lock_guard lock(d->Mu);
    Impl::Instrument &in = d->At(index);
    // Rebuilt from the stored config and brought up to the current simulated time. The
    // instrument's faults, log, counts and pending Delay replies are kept.
    in.Sim = detail::SimInstrument(in.Config);
    in.Sim.AdvanceTo(d->SimNow());
    in.Held.clear();
}

int Simulator::FaultsApplied(int index, FaultKind kind) const
{
    std::lock_guard lock(d->Mu);
    // at() throws out_of_range for a kind outside the array.
    return d->At(index).Applied.at(size_t(kind));
}

void Simulator::ClearFaults(int index)
{
    std::lock_guard lock(d->Mu);
    d->At(index).Faults.clear();
}

std::vector<LoggedDatagram> Simulator::Log(int index) const
{
    std::lock_guard lock(d->Mu);
    return d->At(index).Log;
}

void Simulator::ClearLog(int index)
{
    std::lock_guard lock(d->Mu);
    d->At(index).Log.clear();
}

InstrumentState Simulator::State(int index) const
{
    std::lock_guard lock(d->Mu);
    Impl::Instrument &in = d->At(index);
    // Advancing before reading makes the state reflect the current simulated time, even in a const
    // method.
    in.Sim.AdvanceTo(d->SimNow());
    return in.Sim.State();
}

std::vector<int32_t> Simulator::Counts(int index) const
{
    std::lock_guard lock(d->Mu);
    Impl::Instrument &in = d->At(index);
    in.Sim.AdvanceTo(d->SimNow());
    return in.Sim.Counts();
}

void Simulator::SetDatagramObserver(DatagramObserver observer)
{
    std::lock_guard lock(d->Mu);
    // Takes effect when the next round copies it. A round that has already copied the old observer
    // still calls the old one.
    d->Observer = std::move(observer);
}

} // namespace mcasim
