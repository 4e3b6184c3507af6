/*
 * Maps failures to their texts and back, and words a FieldError's message from the same text.
 */
#include "packages/formats/FormatFailure.hpp"

namespace marlowgate {

std::string_view toText(FormatFailure failure) {
  switch (failure) {
    case FormatFailure::notFound:
      return "not_found";
    case FormatFailure::notJSON:
      return "not_json";
    case FormatFailure::noEnvelope:
      return "no_envelope";
    case FormatFailure::newerVersion:
      return "newer_version";
    case FormatFailure::fieldMissing:
      return "field_missing";
    case FormatFailure::wrongType:
      return "wrong_type";
    case FormatFailure::upgradeFailed:
      return "upgrade_failed";
    case FormatFailure::couldNotWrite:
      return "could_not_write";
  }
  // Reached only by a value outside the enumerators, such as a cast integer.
  return "wrong_type";
}

std::optional<FormatFailure> formatFailureFromText(std::string_view text) {
  // Searching through toText keeps both directions in step, but a failure left out of
  // allFormatFailures would not be found.
  for (auto failure : allFormatFailures)
    if (toText(failure) == text) return failure;
  return std::nullopt;
}

std::string FieldError::message() const {
  std::string words(toText(failure));
  for (auto& c : words)
    if (c == '_') c = ' ';
  return path.empty() ? words : words + " at " + path;
}

}  // namespace marlowgate
