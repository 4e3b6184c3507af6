/*
 * Completes the setup the sync loops share and merges their two status reports into one callback.
 * Each loop's report is weighed against the other's last word, held in shared cells, so copies of
 * the setup that share those cells decide alike.
 */
#include "core/Sync/SyncSetup.hpp"

#include <cstdint>

#include "base/Random.hpp"
#include "core/Sync/DeletionLimiter.hpp"
#include "core/Sync/FileFactsCache.hpp"
#include "core/Sync/ServiceReached.hpp"
#include "core/Sync/SharingSeals.hpp"
#include "core/Sync/SyncPasses.hpp"
#include "core/Sync/SyncSleeper.hpp"

namespace tallowmere {

marlowgate::Timestamp SyncSetup::now() const { return marlowgate::Timestamp::inLocalZone(clock->now()); }

// Replaces only what is empty, so a second call changes nothing. Copies made afterwards share the
// objects created here, while copies made before would each create their own. `store` must be set
// by now, as the limiter is built from it.
void SyncSetup::fillDefaults() {
  if (!sleeper) sleeper = std::make_shared<BootClockSleeper>();
  if (!changeWatchSleeper) changeWatchSleeper = std::make_shared<BootClockSleeper>();
  if (!random)
    random = [] {
      // 53 random bits make every double in [0, 1) of that spacing equally likely.
      return static_cast<double>(base::randomUInt64() >> 11) / static_cast<double>(std::uint64_t{1} << 53);
    };
  if (!passes) passes = std::make_shared<SyncPasses>();
  if (!serviceReached) serviceReached = std::make_shared<ServiceReached>();
  if (!files) files = std::make_shared<FileFactsCache>();
  if (!deletionLimiter) deletionLimiter = std::make_shared<DeletionLimiter>(store);
  if (!sealer) sealer = [] { return std::make_shared<NoSharingSeals>(); };
  if (!recordingsSending) recordingsSending = std::make_shared<base::Locked<std::optional<SyncStatus>>>();
  if (!recordsShown) recordsShown = std::make_shared<base::Locked<std::optional<SyncStatus>>>();
  if (!looks) looks = [](const SyncLooks&) {};
  if (!editKeptAside) editKeptAside = [](const base::UUID&, bool) {};
}

void SyncSetup::showRecords(const SyncStatus& shown) const {
  // Kept even when the recordings' status is shown in its place, because showRecordings decides by
  // the record loop's own word.
  recordsShown->set(shown);
  const auto sending =
      std::holds_alternative<SyncStatus::UpToDate>(shown.value) ? recordingsSending->get() : std::nullopt;
  status(sending ? *sending : shown);
}

void SyncSetup::showRecordings(const SyncStatus& shown) const {
  const auto records = recordsShown->get();
  // These four states of the record loop win: while it is syncing, a recordings' UpToDate shows as
  // syncing. In other states, or before its first word, the recordings' status goes through.
  const bool recordsFirst = records && (std::holds_alternative<SyncStatus::Syncing>(records->value) ||
                                        std::holds_alternative<SyncStatus::Waiting>(records->value) ||
                                        std::holds_alternative<SyncStatus::WaitingForService>(records->value) ||
                                        std::holds_alternative<SyncStatus::StorageFull>(records->value));
  status(recordsFirst ? *records : shown);
}

}  // namespace tallowmere
