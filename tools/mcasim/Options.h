// Options.h - the values of the mcasim program's command line: numbers, fractions and the fault
// options, turned into the simulator's faults here so that a test injects exactly what a
// command line asks for.
#pragma once

#include "McaSim.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace mcasim {

// A command-line value the program refuses; what() says which and why.
struct BadArgs : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The whole text as an integer in lo..hi, or BadArgs naming `what`.
long long Number(const std::string &text, long long lo, long long hi, const std::string &what);
// The whole text as a number in lo..hi, or BadArgs naming `what`.
double Fraction(const std::string &text, double lo, double hi, const std::string &what);

// --instrument ADDRESS:MODEL: the address (an IPv4 loopback address, 127.x.x.x) and the model
// (0..3), or BadArgs.
std::pair<std::string, int> InstrumentOption(const std::string &value);

// --late TIMEOUT_MS:FACTOR[:PERCENT]
Fault LateFault(const std::string &text);

// True for the options that inject a fault: --late, --lost, --duplicate, --short and --held.
bool IsFaultOption(const std::string &option);

// The fault one of those options asks for with its value, its Probability the share of all
// replies it affects (PERCENT / 100):
//   --late TIMEOUT_MS:FACTOR[:PERCENT]  the reply comes (1 + FACTOR) x TIMEOUT_MS after the command
//   --lost PERCENT                      the command is not answered
//   --duplicate PERCENT                 the reply is sent twice
//   --short BYTES[:PERCENT]             only the first BYTES bytes of the reply are sent
//   --held PERCENT                      the reply is held back and sent just before the next one
// PERCENT defaults to 100 where it may be left out. Throws BadArgs.
Fault FaultOption(const std::string &option, const std::string &value);

// The faults of several options as they are injected, in order: each is drawn only for a reply
// that none before it took, with the chance that makes it affect its own share of all replies,
// so every reply has at most one fault. Throws BadArgs when the shares add up to more than 100 %.
std::vector<Fault> SharedFaults(std::vector<Fault> faults);

} // namespace mcasim
