// PlainUserAccess.h - file permissions that hold for the test, also when it runs as root: while
// an instance lives, the calling thread does without the capabilities that override permission
// bits (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER), so a read-only folder or an
// unreadable file refuses it as it refuses a user. For a process without them it changes nothing.
// Capabilities belong to the thread: what runs on other threads keeps them.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class PlainUserAccess {
public:
    PlainUserAccess()
    {
        Ok = syscall(SYS_capget, &Header, Saved) == 0;
        if (!Ok)
            return;
        __user_cap_data_struct reduced[2] = {Saved[0], Saved[1]};
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        Ok = syscall(SYS_capset, &Header, reduced) == 0;
    }
    ~PlainUserAccess()
    {
        if (Ok)
            syscall(SYS_capset, &Header, Saved);
    }
    PlainUserAccess(const PlainUserAccess &) = delete;
    PlainUserAccess &operator=(const PlainUserAccess &) = delete;

    // False when the capabilities could not be dropped (the permission checks may not hold).
    bool Active() const { return Ok; }

private:
    __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct Saved[2]{};
    bool Ok = false;
};
