#include "app/Record/Transcript/QuietRowWords.hpp"

#include <algorithm>

#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/LibrarySentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::app::QuietRowWords {

namespace {

std::string length(const L10n::Strings& strings, double seconds) {
  return DisplayFormats::audioLength(seconds, strings.locale());
}

}  // namespace

std::string pause(const L10n::Strings& strings, const RecordingDetails::Cut& cut) {
  // A pause by the person and one by the computer's sleep read the same.
  return strings.fill(L10n::libraryPauseFormat,
                      {L10n::Argument::text("length", length(strings, cut.wallLength.value))});
}

std::string gap(const L10n::Strings& strings, const Transcript::Gap& gap) {
  return L10n::libraryGap(strings, length(strings, std::max(0.0, gap.end.value - gap.start.value)), gap.source);
}

std::string silence(const L10n::Strings& strings, double seconds) {
  return strings.fill(L10n::librarySilenceFormat, {L10n::Argument::text("length", length(strings, seconds))});
}

std::string joinTitle(const L10n::Strings& strings, const RecordingDetails::Join& join) {
  return join.title.empty() ? strings.words(L10n::libraryUntitled) : join.title;
}

std::string joinStart(const L10n::Strings& strings, const RecordingDetails::Join& join) {
  return DisplayFormats::recordingStart(join.startedAt, strings.locale());
}

double silenceSpace(double length) {
  if (length < 60) return 4;
  if (length < 300) return 8;
  return 14;
}

}  // namespace tallowmere::app::QuietRowWords
