// LinkWorker.h - the link thread of both programs: a worker thread (WorkerThread.h) that makes the
// link calls handed to it, so the GUI thread never calls the link library and never waits for it.
#pragma once

#include "WorkerThread.h"

namespace hal {

using TLinkWorker = TWorkerThread;

} // namespace hal
