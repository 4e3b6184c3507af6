#pragma once

#include <cstdint>
#include <functional>

#include "core/Account/RecordingCipher.hpp"
#include "core/Sync/SyncSetup.hpp"

namespace tallowmere {

// What the recording-file sync is given: the very setup of the record sync (so the store, the
// journal, the facts cache and the status cell are shared), whether recording files may be sent
// now, and the plaintext bytes of each upload part.
struct RecordingSyncSetup {
  SyncSetup syncSetup;
  // Asked at the start of every pass and before every file, from the sync's own thread.
  std::function<bool()> allowed = [] { return false; };
  std::int64_t partSize = RecordingCipher::partSize;  // between 1 and 4,294,967,295
};

}  // namespace tallowmere
