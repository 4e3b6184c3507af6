#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/Configuration/KillSwitch.hpp"
#include "core/Library/OpenRecord.hpp"
#include "core/Library/UsedAllowance.hpp"
#include "core/Localization/StringsDeclaration.hpp"

namespace tallowmere::app {

// The notice the record view shows in place of (or above) a transcript: why there is none, how
// far the work on it is, and what can be done. Worked out from the open record alone.
struct RecordNotice {
  enum class Action { openSettings, retry, transcribe, useOwnKey, openTranscriptionSettings };

  std::string title;
  std::optional<std::string> detail;
  std::optional<double> progress;  // 0 to 1; shown as a bar
  bool centred = true;             // in the middle of the pane, else at its top above the lines
  std::vector<Action> actions;
  std::optional<KillSwitch> killSwitch;  // the engine switched off remotely: its message is shown
  bool operator==(const RecordNotice&) const = default;

  // None while the transcript shows alone. `engineKillSwitch` is the transcription engine's;
  // `allowance` the used-up allowance, once the allowance call has told it.
  static std::optional<RecordNotice> of(const L10n::Strings& strings, const OpenRecord& open,
                                        const std::optional<KillSwitch>& engineKillSwitch,
                                        const std::optional<UsedAllowance>& allowance = std::nullopt);
};

}  // namespace tallowmere::app
