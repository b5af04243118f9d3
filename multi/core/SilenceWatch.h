// SilenceWatch.h - the one rule that says an instrument is silent: it answered none of its last
// CommandAttempts requests in a row (polling steps, state reads), or none of the attempts of a
// group command, and stays so until it answers again. The status panel shows it as "Silent"; a
// batch save and a job's WRITE write nothing of a silent instrument and name it at once; a job's
// WAIT -1 ends, naming it. Only requests count, so a modal question that holds the polling (the
// exit question) makes no healthy instrument silent.
//
// The bound on an instrument that answers but never completes a pass (every block cut short) is
// here too: something waiting for a whole pass of it waits no longer than PassReplyLimit replies.
#pragma once

#include "ControlSteps.h"
#include "ControllerInf.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace halmulti {

class TSilenceWatch {
public:
    // One request to the slot's instrument, answered or not; true when this made it silent.
    bool Heard(int slot, bool answered);
    // A command that none of its attempts got an answer to: silent at once.
    void Lost(int slot);
    // Connected afresh: nothing held against it.
    void Reset(int slot);
    bool Silent(int slot) const;

private:
    std::array<int, SlotCount> Missed{}; // requests in a row without an answer
    std::array<bool, SlotCount> IsSilent{};
};

// The replies an instrument may send while something waits for a whole pass of it begun from
// now, a pass being `blocks` block reads: the rest of the pass under way, a whole pass, and as
// many again for blocks asked again after a reply cut short.
inline uint64_t PassReplyLimit(int blocks)
{
    return uint64_t(4 * std::max(blocks, 1) + 2 * CommandAttempts);
}

} // namespace halmulti
