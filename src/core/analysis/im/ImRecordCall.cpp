/*
 * Runs one RecordIm on the main thread for a walker and returns whether it added a row.
 */
#include "analysis/im/ImRecordCall.h"

#include <atomic>
#include <memory>

namespace skimbolt {

bool RecordImFromWorker(TMainThreadCallQueue &calls, TImResults &results, const std::string &identifier,
                        const std::string &pageUrl, TImNetwork network, const TCancelFlag &cancel) {
  // The flag is shared, so the queued call can still write it after a waiter released early has
  // returned.
  auto isNew = std::make_shared<std::atomic<bool>>(false);
  const bool ran = calls.CallSync(
      [&results, isNew, identifier, pageUrl, network] {
        isNew->store(results.RecordIm(identifier, pageUrl, network));
      },
      cancel);
  return ran && isNew->load();
}

}  // namespace skimbolt
