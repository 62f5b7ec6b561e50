#pragma once
// Recording one identifier from a walker thread: TImResults::RecordIm run on
// the main thread through a synchronous call, the walker waiting for the
// answer. What a walker's IImCollectionHost::ImRecordOnMainThread does.

#include <string>

#include "analysis/im/ImNetwork.h"
#include "analysis/im/ImResults.h"
#include "platform/MainThreadCallQueue.h"

namespace skimbolt {

// True when a new row was added. False when the identifier was known, and
// also when the call did not run (queue closed, `cancel` set). The call owns
// copies of its arguments, so a waiter released early leaves nothing behind
// that the main thread could still be reading. Must not be called while
// holding a lock the main thread may need.
bool RecordImFromWorker(TMainThreadCallQueue &calls, TImResults &results, const std::string &identifier,
                        const std::string &pageUrl, TImNetwork network, const TCancelFlag &cancel = {});

}  // namespace skimbolt
