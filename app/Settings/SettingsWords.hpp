#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/App/SetupFolders.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Capture/ScreenQuality.hpp"
#include "core/Localization/Key.hpp"
#include "core/Localization/StringsDeclaration.hpp"
#include "packages/consent/ConsentRecords.hpp"

// The texts the settings tabs show, made from the models' values; no widget decides a word.
namespace tallowmere::app::settings::words {

using Moment = std::chrono::system_clock::time_point;

// What a screen quality costs an hour, or that a change waits for the next recording.
std::string screenQualitySentence(const L10n::Strings& strings, ScreenQuality quality, bool recordingRuns);

// A folder as the folder rows show it: "~" for the home folder and what lies below it.
std::string folderPath(const L10n::Strings& strings, const SetupFolders::ChosenFolder& folder,
                       const std::string& whenNotChosen, const std::optional<std::string>& home);

std::string downloadedAmount(const L10n::Strings& strings, std::int64_t bytes);

// "10 hours a month, 1 hr used": the cap in full units, the used time in whole minutes, abbreviated.
std::string transportAllowance(const L10n::Strings& strings, std::int64_t usedSeconds, std::int64_t capSeconds);

// The privacy tab's lines.
struct Consents {
  bool signedIn = false;
  std::optional<Moment> usageOffSince;
  std::optional<marlowgate::ConsentRecord> usageRecord;
  Moment today;
};
std::string usageStateLine(const L10n::Strings& strings, const Consents& consents);
std::string usageAgreedLine(const L10n::Strings& strings, const Consents& consents);
// The line of one consent purpose: not asked, declined, withdrawn, or agreed (with `agreed`).
std::string consentLine(const L10n::Strings& strings, const std::optional<marlowgate::ConsentRecord>& record,
                        L10n::FormatKey agreed, L10n::Key notAsked);
std::string sentHeader(const L10n::Strings& strings, std::size_t count);

struct SentLines {
  std::string headline;
  std::optional<std::string> second;
  std::string time;
};
SentLines sentLines(const L10n::Strings& strings, const marlowgate::ShareRecord& share);

}  // namespace tallowmere::app::settings::words
