/*
 * Works out what the update band, the settings card and the update window show, as plain values
 * computed from the state passed in. The band is built from an input struct, while the card and
 * the window ask the updates model directly. Nothing here changes the model or keeps state between
 * calls, so the facts hold only for the moment they were computed and must be computed again after
 * a change.
 */
#include "core/Updates/UpdateNotices.hpp"

#include <algorithm>

#include "core/Updates/UpdatesModel.hpp"
#include "core/Updates/UpdatesNotes.hpp"

namespace tallowmere {

UpdateBandFacts UpdateBandFacts::of(const Input& input) {
  UpdateBandFacts facts;
  // A recording, even a paused one, holds back the required band; a waiting update can still show
  // below, worded for the recording.
  if (input.required && input.required->available && !input.recordingOrPaused) {
    facts.kind = Kind::required;
    facts.reason = input.required->reason;
    facts.byHand = input.couldNotStart;
    facts.downloading = input.downloading;
    facts.updateNowEnabled = input.idle;
    return facts;
  }
  if (!input.waiting) return facts;
  facts.kind = Kind::waiting;
  facts.version = input.waiting->version;
  // Being busy for another reason than a recording also picks these words, and the buttons are
  // then off.
  facts.recordingWords = input.recordingOrPaused || !input.idle;
  facts.buttons = input.idle;
  // A copy that cannot install itself says so here too, with the way to the download page.
  facts.byHand = input.couldNotStart;
  return facts;
}

std::string UpdatesCardFacts::versionNamed(const UpdateFailure& failure, const std::vector<ReleaseNotes::Build>& notes,
                                           const std::optional<UpdateAvailable>& waiting,
                                           const std::string& runningVersion) {
  if (!failure.build) return waiting ? waiting->version : runningVersion;
  const auto listed = std::ranges::find(notes, *failure.build, &ReleaseNotes::Build::build);
  // The list's version comes before the waiting one, because the failure may concern a different
  // build from the one now waiting.
  if (listed != notes.end()) return listed->version;
  if (waiting) return waiting->version;
  return std::to_string(*failure.build);
}

UpdatesCardFacts UpdatesCardFacts::of(const UpdatesModel& model, bool idle,
                                      const std::optional<RequiredUpdate>& required, bool checkNowAvailable,
                                      const std::string& runningVersion) {
  UpdatesCardFacts facts;
  facts.offDownloaded = !model.on() && model.waiting();
  if (const auto failure = model.shownFailure()) {
    facts.failureLine = FailureLine::failure;
    facts.failureCode = failure->code;
    facts.failedVersion = versionNamed(*failure, model.releaseNotes().notes().builds, model.waiting(), runningVersion);
  } else if (model.checkFailed()) {
    facts.failureLine = FailureLine::checkFailed;
  }
  // Only a shown failure turns the button into a retry. After a failed check the line says so, but
  // the button still follows the offer or falls back to checking.
  if (facts.failureLine == FailureLine::failure) {
    facts.button = Button::tryAgain;
    facts.buttonEnabled = idle;
  } else if (model.offered() || (required && required->available)) {
    facts.button = Button::updateNow;
    facts.buttonEnabled = idle && !model.downloading();
  } else {
    facts.button = Button::checkNow;
    facts.buttonEnabled = checkNowAvailable;
  }
  return facts;
}

std::string requiredUpdateDetail(const std::string& body, const std::string& reason, const std::string& note) {
  std::string detail;
  for (const auto* part : {&body, &reason, &note}) {
    if (part->empty()) continue;
    // The gap goes in only once some text stands, so an empty body leaves no blank lines at the
    // top.
    if (!detail.empty()) detail += "\n\n";
    detail += *part;
  }
  return detail;
}

std::vector<ReleaseNotes::Build> updateWindowNotes(const UpdatesModel& model, const UpdateAvailable& update) {
  auto listed = model.releaseNotes().notes(model.build(), update.build);
  if (!listed.empty()) return listed;
  if (update.notesMarkdown.empty()) return {};
  // The offer carries no date or channel, so both stay empty in this entry.
  return {{update.build, update.version, "", "", update.notesMarkdown}};
}

}  // namespace tallowmere
