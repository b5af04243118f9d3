// wexbrin.cpp - the stand-in digital I/O board: its words in a text state file per board.
#include "wexbrin.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every field starts at 0, and Load only overwrites the keys it finds, so a missing line leaves
// its word at 0.
struct BoardState {
    uint32_t Input = 0;
    uint32_t Output = 0;
    uint32_t Pulse = 0;     // bits of the running pulse
    int64_t PulseUntil = 0; // ms since the epoch; 0 = no pulse
};

// Wall-clock milliseconds since the epoch, the unit stored on the pulse line, so that a deadline
// written by one process still means the same to another.
int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string StateDir()
{
    // An empty variable counts as unset and falls through to the next choice.
    if (const char *d = std::getenv("WEXBRIN_DIR"); d && *d)
        return d;
    if (const char *r = std::getenv("XDG_RUNTIME_DIR"); r && *r)
        return std::string(r) + "/wexbrin";
    return "/tmp/wexbrin-" + std::to_string(getuid());
}

std::string StatePath(int32_t board) { return StateDir() + "/board" + std::to_string(board) + ".state"; }

bool ValidBoard(int32_t board) { return board >= 0 && board < WEXBRIN_BOARDS; }

// Drops the bits of a pulse whose time has run out.
void ExpirePulse(BoardState &s)
{
    // PulseUntil 0 means no pulse. For example, with Output 0x0003, Pulse 0x0002 and the deadline
    // reached, Output becomes 0x0001, even when a later untimed call set bit 0x0002 again.
    if (s.PulseUntil != 0 && NowMs() >= s.PulseUntil) {
        s.Output &= ~s.Pulse;
        s.Pulse = 0;
        s.PulseUntil = 0;
    }
}

bool Load(int32_t board, BoardState &s)
{
    std::ifstream in(StatePath(board));
    if (!in)
        return false;
    std::string line;
    // Unknown keys are ignored, and a value that does not parse leaves its field as it was.
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "input")
            words >> std::hex >> s.Input;
        else if (key == "output")
            words >> std::hex >> s.Output;
        else if (key == "pulse")
            words >> std::hex >> s.Pulse >> std::dec >> s.PulseUntil;
    }
    // The expiry changes only the copy in memory; the file keeps the old pulse until an Update
    // saves it.
    ExpirePulse(s);
    return true;
}

bool Save(int32_t board, const BoardState &s)
{
    const std::string path = StatePath(board);
    // The pid in the name keeps two processes that save the same board from writing the same
    // temporary file.
    const std::string temp = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::trunc);
        if (!out)
            return false;
        char text[128];
        std::snprintf(text, sizeof text, "input  %04x\noutput %04x\npulse  %04x %lld\n", s.Input, s.Output, s.Pulse,
                      static_cast<long long>(s.PulseUntil));
        out << text;
        // The flush is checked before the rename, so a file that was only partly written never
        // replaces the state.
        if (!out.flush())
            return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        // On failure the temporary file is removed, and the old state file is left as it was.
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

// Loads a board's state, lets `change` edit it and saves it: 0, or the error.
template <typename Change> int32_t Update(int32_t board, Change change)
{
    if (!ValidBoard(board))
        return WEXBRIN_ERR_BOARD;
    BoardState s;
    // A board whose file does not exist yet (never opened) gives WEXBRIN_ERR_STATE, not a new
    // state.
    if (!Load(board, s))
        return WEXBRIN_ERR_STATE;
    change(s);
    return Save(board, s) ? 0 : WEXBRIN_ERR_STATE;
}

// Loads a board's state and puts one of its words into *value: 0, or the error.
int32_t ReadWord(int32_t board, int32_t *value, uint32_t BoardState::*word)
{
    // A null value pointer is also reported as WEXBRIN_ERR_BOARD.
    if (!ValidBoard(board) || !value)
        return WEXBRIN_ERR_BOARD;
    BoardState s;
    if (!Load(board, s))
        return WEXBRIN_ERR_STATE;
    *value = static_cast<int32_t>(s.*word);
    return 0;
}

} // namespace

extern "C" {

int32_t Kivo_DIO_Open(int32_t board)
{
    if (!ValidBoard(board))
        return WEXBRIN_ERR_BOARD;
    BoardState s;
    // An existing file is kept unchanged; mkdir's result is not checked, so a missing directory
    // shows up only as a failed Save.
    if (Load(board, s))
        return 0;
    ::mkdir(StateDir().c_str(), 0700);
    return Save(board, s) ? 0 : WEXBRIN_ERR_STATE;
}

int32_t Kivo_DIO_Input(int32_t board, int32_t *value) { return ReadWord(board, value, &BoardState::Input); }

int32_t Kivo_DIO_Output(int32_t board, int32_t pattern, int32_t timeMs)
{
    return Update(board, [pattern, timeMs](BoardState &s) {
        const auto bits = static_cast<uint32_t>(pattern);
        s.Output |= bits;
        // A new timed call replaces Pulse and PulseUntil, so the bits of an earlier pulse stay set
        // without a deadline. An untimed call leaves a running pulse in place, and that pulse may
        // later clear the same bits.
        if (timeMs > 0) {
            s.Pulse = bits;
            s.PulseUntil = NowMs() + timeMs;
        }
    });
}

int32_t Kivo_DIO_Reset_Output(int32_t board, int32_t pattern)
{
    return Update(board, [pattern](BoardState &s) {
        const auto bits = static_cast<uint32_t>(pattern);
        s.Output &= ~bits;
        // These bits are cleared from Pulse as well, so the later expiry does not touch them.
        s.Pulse &= ~bits;
    });
}

int32_t Kivo_DIO_Read_Output(int32_t board, int32_t *value) { return ReadWord(board, value, &BoardState::Output); }

} // extern "C"
