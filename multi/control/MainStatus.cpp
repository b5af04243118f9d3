// MainStatus.cpp - TfrmMain: the instruments' states as the job window sums them.
#include "MainUnit.h"

#include "ComDataUnit.h"
#include "ControlSteps.h"
#include "LinkWorker.h"

namespace halmulti {

int TfrmMain::StoredStateSum() const
{
    int sum = 0;
    for (int slot = FirstInstrument; slot <= LastSlot; ++slot)
        if (ComData->Slots[std::size_t(slot)].LinkActive == '1')
            sum += ComData->Slots[std::size_t(slot)].Running;
    return sum;
}

int TfrmMain::SumSlotStates()
{
    if (!SumRunning && Link) {
        SumRunning = true;
        Enqueue([this](std::function<void()> done) {
            std::vector<TSlotPlan> plans;
            for (int slot = FirstInstrument; slot <= LastSlot; ++slot)
                if (ComData->Slots[std::size_t(slot)].LinkActive == '1')
                    plans.push_back(PlanOf(slot));
            TControlLink *steps = Steps.get();
            Link->Post<TStateSum>([steps, plans] { return steps->SumStates(plans); },
                                  [this, done](const TStateSum &r) {
                                      SumRunning = false;
                                      ++StateSums;
                                      for (const auto &[slot, state] : r.States) {
                                          hal::SlotSettings &s = ComData->Slots[std::size_t(slot)];
                                          if (state < 0) {
                                              ErrBeep();
                                          } else if (s.LinkActive == '1') {
                                              // An instrument that does not answer keeps its
                                              // last state.
                                              s.Running = state;
                                              StateAnswered[std::size_t(slot)] = StateSums;
                                          }
                                      }
                                      // A link error: every instrument is closed and opened
                                      // again before anything else runs.
                                      if (r.Exception)
                                          ReconnectAllSlots();
                                      done();
                                  });
        });
    }
    return StoredStateSum();
}

} // namespace halmulti
