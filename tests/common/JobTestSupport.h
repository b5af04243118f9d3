// JobTestSupport.h - the command name table of the data modules, for the job tests.
#pragma once

#include "JobTable.h"
#include "SlotSettings.h"

namespace hal {

// JobCommandNames as SetDefaults fills it.
inline const char (*TestJobNames())[12]
{
    static char names[JobCommandCount][12] = {};
    if (!names[0][0])
        for (int i = 0; i < JobCommandCount; ++i)
            SetText(names[i], JobCommandNameList[i]);
    return names;
}

} // namespace hal
