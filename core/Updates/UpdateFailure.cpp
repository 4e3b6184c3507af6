/*
 * Turns the updater's error numbers into failure codes, and those codes into log texts and error
 * codes. Each reading of a chain rests on codeFor, but they differ in which number wins: a refused
 * signature, an install failure alone, or "no update" before anything else. No number maps to
 * checkFailed or checkNotStarted, so these two never come out of a chain.
 */
#include "core/Updates/UpdateFailure.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace tallowmere {
namespace {

using Code = UpdateFailureCode;

// Searched in both directions. A code without a row would be written as "update.check_failed" and
// so read back as a different code.
constexpr std::array<std::pair<Code, std::string_view>, 6> updateFailureTexts{{
    {Code::downloadFailed, "update.download_failed"},
    {Code::signatureInvalid, "update.signature_invalid"},
    {Code::installFailed, "update.install_failed"},
    {Code::feedUnreadable, "update.feed_unreadable"},
    {Code::checkFailed, "update.check_failed"},
    {Code::checkNotStarted, "update.check_not_started"},
}};

std::optional<Code> checkEndCode(int number) {
  // Has to come before codeFor, which would turn 2001 into downloadFailed.
  if (number == UpdateFailure::downloadNotDone) return Code::feedUnreadable;
  return UpdateFailure::codeFor(number);
}

}  // namespace

std::string_view toText(UpdateFailureCode code) {
  for (const auto& [each, text] : updateFailureTexts)
    if (each == code) return text;
  return "update.check_failed";
}

std::optional<UpdateFailureCode> updateFailureCodeFromText(std::string_view text) {
  for (const auto& [each, words] : updateFailureTexts)
    if (words == text) return each;
  return std::nullopt;
}

bool isShown(UpdateFailureCode code) { return code == Code::downloadFailed || code == Code::signatureInvalid; }

ErrorCode errorCode(UpdateFailureCode code) {
  switch (code) {
    case Code::downloadFailed:
      return ErrorCode::updateDownloadFailed;
    case Code::signatureInvalid:
      return ErrorCode::updateSignatureInvalid;
    case Code::installFailed:
      return ErrorCode::updateInstallFailed;
    case Code::feedUnreadable:
      return ErrorCode::updateFeedUnreadable;
    case Code::checkFailed:
      return ErrorCode::updateCheckFailed;
    case Code::checkNotStarted:
      break;
  }
  return ErrorCode::updateCheckNotStarted;
}

std::optional<UpdateFailureCode> UpdateFailure::codeFor(int updaterError) {
  switch (updaterError) {
    case feedNotLoaded:
    case feedNotValid:
      return Code::feedUnreadable;
    case downloadNotDone:
      return Code::downloadFailed;
    case signatureRefused:
    case archiveNotMatching:
      return Code::signatureInvalid;
    case unpackFailed:
    case switchFailed:
    case relaunchFailed:
      return Code::installFailed;
    default:
      return std::nullopt;
  }
}

std::optional<UpdateFailureCode> UpdateFailure::codeForChain(std::span<const int> chain) {
  std::optional<Code> first;
  for (int number : chain) {
    const auto mapped = codeFor(number);
    // Returns even when an earlier number has mapped: 4005, 3001 gives signatureInvalid, while
    // 4005, 2001 gives installFailed.
    if (mapped == Code::signatureInvalid) return mapped;
    if (mapped && !first) first = mapped;
  }
  return first;
}

std::optional<UpdateFailureCode> UpdateFailure::afterCycle(std::span<const int> chain) {
  const auto mapped = codeForChain(chain);
  // A refused signature beneath an install failure has already won in codeForChain, so 4005, 3001
  // gives none here.
  return mapped == Code::installFailed ? mapped : std::nullopt;
}

UpdateFailure::CheckEnd UpdateFailure::checkEnd(std::span<const int> chain) {
  // The whole chain is searched before any number is mapped, so 2001, 1001 ends as none found.
  if (std::ranges::find(chain, noUpdate) != chain.end()) return NoneFound{};
  // The first match wins here, with no preference for a signature: 2001, 3001 gives
  // feedUnreadable. An empty chain falls through to the same code.
  for (int number : chain)
    if (const auto mapped = checkEndCode(number)) return Failed{*mapped};
  return Failed{Code::feedUnreadable};
}

}  // namespace tallowmere
