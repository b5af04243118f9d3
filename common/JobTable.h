// JobTable.h - the in-memory job table of the job control language and its command names, held
// by the data modules of both programs.
#pragma once

#include <array>
#include <cstdint>

namespace hal {

constexpr int JobRows = 100;
constexpr int JobCommandCount = 22;

struct JobStep {
    int16_t Code = 0;      // 1..21 command, 0 END, -1 empty row
    char Param[256] = {};  // parameter text, NUL-terminated
};

using JobTable = std::array<JobStep, JobRows>;

// Names in code order: position p (1-based) gives code p; the last entry, "END", is code 0.
inline constexpr const char *JobCommandNameList[JobCommandCount] = {
    "ACQUIRE", "STOP", "WAIT", "WRITE", "READ", "PROGRAM", "LOOP", "CLEAR", "NEXT", "HCOPY", "PRINTROI",
    "WAKEUP", "LOOP2", "NEXT2", "INBIT", "OUTBIT", "RESETBIT", "MEM,RLT Clr", "MEM no Clr", "R,LT no Clr",
    "MEM,RLT no", "END"};

} // namespace hal
