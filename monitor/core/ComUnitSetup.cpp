// ComUnitSetup.cpp - TComData: the instrument commands of the set-up dialogs.
#include "ComUnit.h"

namespace halmon {

void TComData::SendSetup()
{
    // The lock spans every command below, so no periodic read can fall between them.
    std::lock_guard<std::recursive_mutex> lock(LinkMutex);
    if (McaSetup.McaModel == 2 || McaSetup.McaModel == 3)
        for (int which : {1, 2, 3})
            SendAdcSetting(which);
    try {
        SetMeasMode();
    } catch (...) {
        ErrBeep();
    }
}

void TComData::ChangeReadInterval(int32_t ms)
{
    std::lock_guard<std::recursive_mutex> lock(LinkMutex);
    // Under that same lock the link is dropped before the new interval is stored in both records.
    DisconnectMca();
    McaSetup.ReadInterval = ms;
    Slots[1].ReadInterval = ms;
    SetLinkWait();
}

} // namespace halmon
