#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "core/Logging/ErrorCode.hpp"

namespace tallowmere {

// Why an update could not be checked for or installed. Its text is the log code of the same name.
enum class UpdateFailureCode {
  downloadFailed,
  signatureInvalid,
  installFailed,
  feedUnreadable,
  checkFailed,
  checkNotStarted
};

std::string_view toText(UpdateFailureCode code);
std::optional<UpdateFailureCode> updateFailureCodeFromText(std::string_view text);
// Only a failed download and a refused signature are put before the person; the others are
// logged. (The error code of a failed check is marked as seen, but a failed check is told by the
// check-failed state, not as a failure.)
bool isShown(UpdateFailureCode code);
ErrorCode errorCode(UpdateFailureCode code);

// One failure of an update step, with the build it concerned when that is known.
struct UpdateFailure {
  UpdateFailureCode code = UpdateFailureCode::checkFailed;
  std::optional<std::int64_t> build;
  bool operator==(const UpdateFailure&) const = default;

  // How a check of the feed ended.
  struct NoneFound {
    bool operator==(const NoneFound&) const = default;
  };
  struct Failed {
    UpdateFailureCode code;
    bool operator==(const Failed&) const = default;
  };
  using CheckEnd = std::variant<NoneFound, Failed>;

  // The updater's numbers for what went wrong: a chain holds the number of an error and of the
  // errors beneath it, outermost first.
  static constexpr int noUpdate = 1001;
  static constexpr int feedNotLoaded = 1000;
  static constexpr int feedNotValid = 1002;
  static constexpr int downloadNotDone = 2001;
  static constexpr int signatureRefused = 3001;
  static constexpr int archiveNotMatching = 3002;
  static constexpr int unpackFailed = 4001;
  static constexpr int switchFailed = 4005;
  static constexpr int relaunchFailed = 4007;

  // One number; none for "no update" and every number outside the groups.
  static std::optional<UpdateFailureCode> codeFor(int updaterError);
  // A refused signature anywhere in the chain wins; otherwise the first number that maps.
  static std::optional<UpdateFailureCode> codeForChain(std::span<const int> chain);
  // At the end of an update cycle only an install failure counts.
  static std::optional<UpdateFailureCode> afterCycle(std::span<const int> chain);
  // "No update" anywhere ends the check as none found; otherwise the first number that maps, a
  // failed download counting as an unreadable feed, and an unreadable feed when none maps.
  static CheckEnd checkEnd(std::span<const int> chain);
};

}  // namespace tallowmere
