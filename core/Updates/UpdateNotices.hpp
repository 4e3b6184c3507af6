#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Environment/UpdatesLink.hpp"
#include "core/Updates/ReleaseNotes.hpp"
#include "core/Updates/UpdateAvailable.hpp"
#include "core/Updates/UpdateFailure.hpp"

namespace tallowmere {

class UpdatesModel;

// What the panel's update band shows: a required update, a waiting one, or nothing. The band
// draws these facts and decides nothing itself.
struct UpdateBandFacts {
  enum class Kind { none, required, waiting };
  Kind kind = Kind::none;
  // Required band.
  std::string reason = {};  // shown as written when not empty
  bool byHand = false;      // the install could not start here: the note and the download page
  bool downloading = false;
  bool updateNowEnabled = false;
  // Waiting band.
  std::string version = {};
  bool recordingWords = false;  // "installs when the recording finishes" rather than "ready"
  bool buttons = false;         // what's new and update now, only while idle
  bool operator==(const UpdateBandFacts&) const = default;

  struct Input {
    std::optional<RequiredUpdate> required = std::nullopt;
    bool recordingOrPaused = false;
    bool idle = true;
    std::optional<UpdateAvailable> waiting = std::nullopt;
    bool couldNotStart = false;
    bool downloading = false;
  };
  static UpdateBandFacts of(const Input& input);
};

// What the settings card's one button and failure line are.
struct UpdatesCardFacts {
  enum class Button { tryAgain, updateNow, checkNow };
  enum class FailureLine { none, failure, checkFailed };
  Button button = Button::checkNow;
  bool buttonEnabled = false;
  FailureLine failureLine = FailureLine::none;
  std::optional<UpdateFailureCode> failureCode;
  std::string failedVersion;   // the version a failure message names
  bool offDownloaded = false;  // updates off, and an update waits
  bool operator==(const UpdatesCardFacts&) const = default;

  // `checkNowAvailable` is the model's answer for the card's moment.
  static UpdatesCardFacts of(const UpdatesModel& model, bool idle, const std::optional<RequiredUpdate>& required,
                             bool checkNowAvailable, const std::string& runningVersion);
  // The version named in a failure: of its build in the release notes, else the waiting one, else
  // the build number (or, without a build, the waiting version, else the running one).
  static std::string versionNamed(const UpdateFailure& failure, const std::vector<ReleaseNotes::Build>& notes,
                                  const std::optional<UpdateAvailable>& waiting, const std::string& runningVersion);
};

// The detail of the required-update question: the filled body, the configuration's reason when
// it says one, and the note, a blank line between each.
std::string requiredUpdateDetail(const std::string& body, const std::string& reason, const std::string& note);

// The entries the update window lists for an offer: the notes between the running build and the
// offer, else one entry made of the offer's own notes, else none.
std::vector<ReleaseNotes::Build> updateWindowNotes(const UpdatesModel& model, const UpdateAvailable& update);

}  // namespace tallowmere
