#pragma once

#include <array>
#include <string>
#include <string_view>

#include "packages/consent/PurposeID.hpp"

namespace tallowmere {

// Every reason for which anything may leave the person's machine. Each has a consent record in the
// ledger before anything is sent for it, under its `id`.
enum class TallowmerePurpose {
  usageReporting,
  crashReporting,
  openaiTranscription,
  openaiNameSuggestions,
  anonymousContribution,
  introduction,
  cloudSync,
  sharing,
  standingSharing,
  tallowmereTranscription,
  problemReport,
};

inline constexpr std::array<TallowmerePurpose, 11> allPurposes{
    TallowmerePurpose::usageReporting,
    TallowmerePurpose::crashReporting,
    TallowmerePurpose::openaiTranscription,
    TallowmerePurpose::openaiNameSuggestions,
    TallowmerePurpose::anonymousContribution,
    TallowmerePurpose::introduction,
    TallowmerePurpose::cloudSync,
    TallowmerePurpose::sharing,
    TallowmerePurpose::standingSharing,
    TallowmerePurpose::tallowmereTranscription,
    TallowmerePurpose::problemReport,
};

// On until the person says otherwise; the one usage switch turns them on and off together.
inline constexpr std::array<TallowmerePurpose, 2> purposesOnByDefault{TallowmerePurpose::usageReporting,
                                                                      TallowmerePurpose::crashReporting};

marlowgate::PurposeID purposeID(TallowmerePurpose purpose);
std::string_view plainName(TallowmerePurpose purpose);
std::string_view sentence(TallowmerePurpose purpose);

// The purposes document in Markdown, generated from the list above.
std::string purposesDocument();

}  // namespace tallowmere
