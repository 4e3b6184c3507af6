/*
 * Chooses the sentence and the act for a recording place by visiting its variant, so each
 * alternative's wording and button are decided in one spot. words() and act() are independent of
 * each other and keep no state; downloaded() supplies the fraction that words() shows as a
 * percentage.
 */
#include "core/Library/RecordingPlaceLine.hpp"

#include <algorithm>
#include <variant>

#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::RecordingPlaceLine {
namespace {

// Joins several lambdas into one visitor whose call operators overload each other, so std::visit
// picks the lambda by the alternative's type.
template <class... F>
struct PlaceCases : F... {
  using F::operator()...;
};
template <class... F>
PlaceCases(F...) -> PlaceCases<F...>;

std::string placeSize(const L10n::Strings& strings, L10n::FormatKey key, std::int64_t bytes) {
  return strings.fill(key, {L10n::Argument::text("size", DisplayFormats::bytes(bytes, strings.locale()))});
}

}  // namespace

std::string words(const L10n::Strings& strings, const RecordingPlace& place) {
  using P = RecordingPlace;
  // There is no catch-all here, so an alternative added to the variant fails to compile until it
  // gets a sentence.
  return std::visit(
      PlaceCases{
          [&](const P::NotHere& p) { return placeSize(strings, L10n::recordingNotHereFormat, p.bytes); },
          [&](const P::WaitingToDownload& p) { return placeSize(strings, L10n::recordingWaitingFormat, p.bytes); },
          [&](const P::Downloading& p) {
            return strings.fill(
                L10n::recordingDownloadingFormat,
                {L10n::Argument::text("percent", DisplayFormats::percent(downloaded(p.done, p.of), strings.locale()))});
          },
          [&](const P::Downloaded& p) {
            // Without a completion time the plain on-this-computer sentence is used.
            return placeSize(strings, p.at ? L10n::recordingDownloadedFormat : L10n::screenOnComputerFormat, p.bytes);
          },
          [&](const P::NoRoom& p) { return placeSize(strings, L10n::recordingNoRoomFormat, p.bytes); },
          [&](const P::StillOnMaker&) { return strings.words(L10n::recordingStillOnMaker); },
          [&](const P::Unreadable&) { return strings.words(L10n::recordingUnreadable); },
      },
      place.value);
}

Act act(const RecordingPlace& place) {
  using P = RecordingPlace;
  // The generic lambda takes what the others do not, since an exact non-template match wins; a new
  // alternative therefore silently gets no act.
  return std::visit(PlaceCases{
                        [](const P::NotHere&) { return Act::fetch; },
                        [](const P::Downloaded&) { return Act::play; },
                        [](const P::NoRoom&) { return Act::removeDownloads; },
                        [](const P::Unreadable&) { return Act::tryAgain; },
                        [](const auto&) { return Act::none; },
                    },
                    place.value);
}

bool isTrouble(const RecordingPlace& place) {
  return std::holds_alternative<RecordingPlace::NoRoom>(place.value) ||
         std::holds_alternative<RecordingPlace::Unreadable>(place.value);
}

double downloaded(std::int64_t done, std::int64_t total) {
  // Avoids dividing by zero: 50 of 200 gives 0.25, 0 of 0 gives 0, and 5 of 0 is clamped to 1.
  const double whole = total < 1 ? 1.0 : static_cast<double>(total);
  return std::clamp(static_cast<double>(done) / whole, 0.0, 1.0);
}

}  // namespace tallowmere::RecordingPlaceLine
