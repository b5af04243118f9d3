// main.cpp - the mcasim program: serves simulated network MCAs on loopback addresses until
// SIGINT or SIGTERM, for trying the programs without hardware.
#include "McaSim.h"
#include "Options.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

using mcasim::BadArgs;
using mcasim::Fraction;
using mcasim::Number;

namespace {

// Printed to stdout with exit status 0 for --help or -h; a bad argument only points to it, on
// stderr, and the program exits with status 2.
const char *const Usage =
    "Usage: mcasim [--instrument ADDRESS:MODEL]... [--port PORT] [--clock-scale X] [--seed N]\n"
    "              [--late TIMEOUT_MS:FACTOR[:PERCENT]] [--lost PERCENT] [--duplicate PERCENT]\n"
    "              [--short BYTES[:PERCENT]] [--held PERCENT] [--verbose] [--help]\n"
    "\n"
    "Serves simulated network MCAs over UDP until SIGINT (Ctrl+C) or SIGTERM.\n"
    "\n"
    "  --instrument ADDRESS:MODEL  one instrument on a loopback address (127.x.x.x) with model\n"
    "                              0 Quenta, 1 Quorra, 2 Quissa, 3 Quissa( + MCS); repeat it for\n"
    "                              several instruments, each on its own address. Without any,\n"
    "                              one Quissa is served on 127.0.0.2.\n"
    "  --port PORT                 UDP port of every instrument (default 36051; 0 = any free\n"
    "                              port, printed at start)\n"
    "  --clock-scale X             simulated seconds per real second (default 1; 0 freezes)\n"
    "  --seed N                    seed of the counts (instrument k uses N + k) and of the\n"
    "                              faults' draws (default 1)\n"
    "  --verbose                   print every datagram received\n"
    "  --help                      print this text\n"
    "\n"
    "Faults, as a network may bring them; PERCENT (0 to 100, fractions allowed) of the replies\n"
    "of every instrument, drawn from the seed, have the fault, and the others come as they\n"
    "should. Several fault options together take shares of the same replies, so their\n"
    "percentages add up to at most 100 and a reply has at most one fault:\n"
    "  --late TIMEOUT_MS:FACTOR[:PERCENT]\n"
    "                              answer late: a reply comes FACTOR x TIMEOUT_MS after a\n"
    "                              client's time-out of TIMEOUT_MS has ended, that is\n"
    "                              (1 + FACTOR) x TIMEOUT_MS after the command (FACTOR may be\n"
    "                              fractional, e.g. 0.5); PERCENT defaults to 100\n"
    "  --lost PERCENT              the command is not answered\n"
    "  --duplicate PERCENT         the reply is sent twice\n"
    "  --short BYTES[:PERCENT]     only the reply's first BYTES bytes are sent (a status reply\n"
    "                              has 8, a block 1024); PERCENT defaults to 100\n"
    "  --held PERCENT              the reply is held back and sent just before the reply to\n"
    "                              the next command\n"
    "\n"
    "Example: mcasim --instrument 127.0.0.2:2 --instrument 127.0.0.3:3\n"
    "         mcasim --late 110:2:10   (one reply in ten comes 330 ms after its command)\n"
    "         mcasim --lost 2 --duplicate 2 --short 100:2 --held 2   (8 % of the replies faulty)\n"
    "One line per instrument served is printed at start. A failed bind ends the program with\n"
    "exit status 1; a bad command line with 2.\n";

// Indexed by the model number given with --instrument, so its order follows the model numbers 0 to
// 3 listed in the usage text.
const char *const ModelNames[] = {"Quenta", "Quorra", "Quissa", "Quissa( + MCS)"};

// Datagram bytes for a terminal: printable ASCII as is, anything else as \xNN.
std::string Printable(const std::string &bytes)
{
    std::string out;
    for (unsigned char c : bytes) {
        // The backslash itself is escaped too, so a literal "\x41" in a datagram cannot be
        // mistaken for an escaped byte; a line feed, for example, is shown as \x0A.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(char(c));
        } else {
            // Holds four characters plus the terminating NUL; an unsigned char never needs more
            // than two hex digits.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::pair<std::string, int>> wanted; // address, model
    // These defaults hold when an option is absent; long long covers the whole checked range of
    // the seed, up to 2^62.
    long long port = 36051, seed = 1;
    double scale = 1;
    bool verbose = false;
    std::vector<mcasim::Fault> faults;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string a = argv[i];
            // Takes the next argument as this option's value and advances i, so the loop does not
            // read that value again as an option; an option given last throws.
            auto value = [&]() -> std::string {
                if (i + 1 >= argc)
                    throw BadArgs(a + " needs a value");
                return argv[++i];
            };
            if (a == "--help" || a == "-h") {
                std::cout << Usage;
                return 0;
            } else if (a == "--instrument") {
                wanted.push_back(mcasim::InstrumentOption(value()));
            } else if (a == "--port") {
                // Port 0 is accepted and means any free port; the port actually bound is the one
                // printed from sim.Port below.
                port = Number(value(), 0, 65535, "port");
            } else if (a == "--clock-scale") {
                scale = Fraction(value(), 0, 1e9, "clock scale");
            } else if (a == "--seed") {
                seed = Number(value(), 0, (1LL << 62), "seed");
            } else if (mcasim::IsFaultOption(a)) {
                faults.push_back(mcasim::FaultOption(a, value()));
            } else if (a == "--verbose") {
                verbose = true;
            } else {
                throw BadArgs("unknown option '" + a + "'");
            }
        }
        // Kept inside the try, so a BadArgs thrown while the faults are combined ends the program
        // with status 2, like any other bad argument.
        faults = mcasim::SharedFaults(faults);
    } catch (const BadArgs &e) {
        std::cerr << "mcasim: " << e.what() << "\n(see mcasim --help)\n";
        return 2;
    }
    // Matches the usage: one Quissa (model 2) on 127.0.0.2.
    if (wanted.empty())
        wanted.emplace_back("127.0.0.2", 2);

    // The serving thread inherits this mask, so the signals reach only sigtimedwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Without this block, SIGINT or SIGTERM would end the process by their default action and skip
    // the orderly sim.Stop() below.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    mcasim::Simulator sim(scale, uint64_t(seed));
    try {
        // Instrument k is seeded with seed + k, so --seed 5 with two instruments gives seeds 5 and
        // 6.
        for (size_t k = 0; k < wanted.size(); ++k) {
            mcasim::InstrumentConfig c;
            c.Address = wanted[k].first;
            c.Port = uint16_t(port);
            c.Kind = mcasim::Model(wanted[k].second);
            c.Seed = uint64_t(seed) + k;
            c.BackgroundRate = -1; // the default continuum, so the display looks like a spectrum
            const int index = sim.AddInstrument(c);
            for (const mcasim::Fault &f : faults)
                sim.InjectFault(index, f);
            // Printed with a 1-based number; std::endl flushes, so a script reading stdout sees
            // each line at once.
            std::cout << "mcasim: instrument " << index + 1 << " " << ModelNames[wanted[k].second]
                      << " (model " << wanted[k].second << ") on " << sim.Address(index) << ":"
                      << sim.Port(index) << std::endl;
        }
    } catch (const std::exception &e) {
        // A failed bind lands here, giving exit status 1 as the usage promises.
        std::cerr << e.what() << "\n";
        return 1;
    }

    // Serializes the observer's output, since the observer may be called from the serving thread
    // while main also writes to stdout.
    std::mutex printing;
    if (verbose) {
        sim.SetDatagramObserver([&](int index, const mcasim::LoggedDatagram &d) {
            std::lock_guard lock(printing);
            std::cout << "mcasim: " << index + 1 << " <- " << Printable(d.Bytes) << std::endl;
        });
    }
    sim.Start();
    for (;;) {
        // A one-second time-out, so the logs are cleared about once a second even when no signal
        // arrives.
        const timespec tick{1, 0};
        // Returns -1 on time-out or interruption, which keeps the loop running; only the two
        // blocked stop signals end it.
        const int sig = sigtimedwait(&stopSignals, nullptr, &tick);
        if (sig == SIGINT || sig == SIGTERM)
            break;
        // The program never reads the log; keep it from growing over a long session.
        for (int i = 0; i < sim.InstrumentCount(); ++i)
            sim.ClearLog(i);
    }
    // Stops serving before the final message, so no datagram line is printed after "stopped".
    sim.Stop();
    std::cout << "mcasim: stopped" << std::endl;
    return 0;
}
