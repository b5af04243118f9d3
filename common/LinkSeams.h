// LinkSeams.h - what the instrument control of both programs needs from the desktop: the beep,
// the sleeps, the busy cursor and the ping. Production fills them with the real services; tests
// replace them, so the pings and pauses of a connect run without waiting.
#pragma once

#include <functional>
#include <string>

namespace hal {

// Outcome of one ping attempt.
enum PingResult : int {
    PingAnswered = 0,    // the instrument answered
    PingNoAnswer = -1,   // it did not
    PingNotOpened = 1,   // the ping could not be opened (no echo was sent)
};

struct TComSeams {
    std::function<void(unsigned type)> Beep;
    std::function<void(int ms)> Sleep;
    std::function<void(bool busy)> BusyCursor;  // true: hourglass; false: back to the start-up cursor
    // One ping attempt at an IPv4 address text (a PingResult); the ping library's version text
    // goes to `version`.
    std::function<int(const char *address, std::string &version)> Ping;
};

// Production seams: win::MessageBeep, win::Sleep, the override cursor and the ping library.
TComSeams DefaultSeams();

// One attempt through the ping library (PingCreate, PingOpen, Ping, PingDelete, PingClose).
int SondarPing(const char *address, std::string &version);

// Up to `attempts` pings, `pauseMs` after each: the outcome starts as answered, an attempt that
// could not be opened keeps the outcome before it, and an answered attempt ends the check. True
// when the instrument counts as answered; `version` holds the last attempt's version text.
bool PingCheck(const TComSeams &seams, const char *address, int attempts, int pauseMs, std::string &version);

// Checks an address before anything is sent: a dotted IPv4 address of one host, so neither
// 0.0.0.0, nor the limited broadcast address 255.255.255.255, nor a multicast group
// (224.0.0.0 to 239.255.255.255). Both programs ask it before a ping or an open.
bool UsableAddress(const std::string &address);

} // namespace hal
