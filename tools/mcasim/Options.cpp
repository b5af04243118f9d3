// Options.cpp - the mcasim program's command-line values.
#include "Options.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>

namespace mcasim {

// std::stoll throws when there are no digits or the value overflows; the catch turns both into
// used = 0, so they end in the same BadArgs as trailing text such as "12x" (2 of 3 characters
// used).
long long Number(const std::string &text, long long lo, long long hi, const std::string &what)
{
    size_t used = 0;
    long long v = 0;
    try {
        v = std::stoll(text, &used);
    } catch (const std::exception &) {
        used = 0;
    }
    if (used == 0 || used != text.size() || v < lo || v > hi)
        throw BadArgs("bad " + what + ": '" + text + "'");
    return v;
}

double Fraction(const std::string &text, double lo, double hi, const std::string &what)
{
    char *end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The empty check is needed because strtod on "" leaves end at the terminator; the negated
    // range test also refuses NaN.
    if (text.empty() || *end != '\0' || !(v >= lo && v <= hi))
        throw BadArgs("bad " + what + ": '" + text + "'");
    return v;
}

std::pair<std::string, int> InstrumentOption(const std::string &value)
{
    // The last colon splits the value, so the model is whatever follows it and everything before
    // it is the address.
    const size_t colon = value.rfind(':');
    if (colon == std::string::npos)
        throw BadArgs("--instrument wants ADDRESS:MODEL, got '" + value + "'");
    const std::string address = value.substr(0, colon);
    in_addr a{};
    if (inet_pton(AF_INET, address.c_str(), &a) != 1)
        throw BadArgs("'" + address + "' is not an IPv4 address");
    // After ntohl the address is in host order, so its top byte is the first dotted number.
    if ((ntohl(a.s_addr) >> 24) != 127)
        throw BadArgs(address + " is not a loopback address (127.x.x.x)");
    return {address, int(Number(value.substr(colon + 1), 0, 3, "model"))};
}

namespace {

std::vector<std::string> ColonParts(const std::string &text)
{
    std::vector<std::string> parts;
    size_t from = 0;
    // Empty pieces are kept: "a::b" gives {"a", "", "b"}, and "" gives {""}, so there is always at
    // least one part.
    for (size_t colon; (colon = text.find(':', from)) != std::string::npos; from = colon + 1)
        parts.push_back(text.substr(from, colon - from));
    parts.push_back(text.substr(from));
    return parts;
}

// "25" gives 0.25.
double Share(const std::string &percent) { return Fraction(percent, 0, 100, "percentage") / 100; }

// Datagrams IPv4 can carry at most.
constexpr long long MaxReplyBytes = 65507;

} // namespace

Fault LateFault(const std::string &text)
{
    const std::vector<std::string> parts = ColonParts(text);
    if (parts.size() < 2 || parts.size() > 3)
        throw BadArgs("--late wants TIMEOUT_MS:FACTOR[:PERCENT], got '" + text + "'");
    const auto timeout = int(Number(parts[0], 1, 60000, "time-out"));
    const double factor = Fraction(parts[1], 0, 100, "lateness factor");
    return PastTimeout(timeout, factor, 0, parts.size() == 3 ? Share(parts[2]) : 1);
}

bool IsFaultOption(const std::string &option)
{
    return option == "--late" || option == "--lost" || option == "--duplicate" || option == "--short" ||
           option == "--held";
}

Fault FaultOption(const std::string &option, const std::string &value)
{
    if (option == "--late")
        return LateFault(value);
    Fault f;
    // -1 keeps the fault active until cleared.
    f.Count = -1;
    if (option == "--short") {
        const std::vector<std::string> parts = ColonParts(value);
        if (parts.size() > 2)
            throw BadArgs("--short wants BYTES[:PERCENT], got '" + value + "'");
        f.Kind = FaultKind::Short;
        f.Bytes = int(Number(parts[0], 0, MaxReplyBytes, "byte count"));
        f.Probability = parts.size() == 2 ? Share(parts[1]) : 1;
        return f;
    }
    if (option == "--lost")
        f.Kind = FaultKind::Silence;
    else if (option == "--duplicate")
        f.Kind = FaultKind::Duplicate;
    else if (option == "--held")
        f.Kind = FaultKind::LateReply;
    else
        throw BadArgs("unknown option '" + option + "'");
    // The whole value is the percentage here, so an empty value is refused.
    f.Probability = Share(value);
    return f;
}

std::vector<Fault> SharedFaults(std::vector<Fault> faults)
{
    // Worked example: shares 0.2 then 0.5 give 0.2 / 1 = 0.2, leaving 0.8, then 0.5 / 0.8 = 0.625,
    // and 0.8 x 0.625 = 0.5 of all replies.
    double left = 1; // share of the replies no earlier fault took
    for (Fault &f : faults) {
        const double share = f.Probability;
        // The 1e-9 slack lets sums such as 0.1 + 0.2 + 0.7 pass despite rounding; the min on the
        // next line caps the ratio this slack can push past 1.
        if (share > left + 1e-9)
            throw BadArgs("the fault options' percentages add up to more than 100");
        f.Probability = left > 0 ? std::min(1.0, share / left) : 0;
        left -= share;
    }
    return faults;
}

} // namespace mcasim
