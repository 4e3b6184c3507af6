#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace marlowgate {

// Why a document, a line or a value could not be read or written. Returned, never thrown.
enum class FormatFailure {
  notFound,       // "not_found": the file could not be read
  notJSON,        // "not_json": the bytes are not JSON
  noEnvelope,     // "no_envelope": JSON, but no usable envelope
  newerVersion,   // "newer_version": written by a newer program
  fieldMissing,   // "field_missing": a required member is missing or null
  wrongType,      // "wrong_type": another kind, or a member of the wrong type or an unreadable value
  upgradeFailed,  // "upgrade_failed": an older version could not be brought up to date
  couldNotWrite,  // "could_not_write": the document could not be encoded or written
};

inline constexpr std::array<FormatFailure, 8> allFormatFailures{
    FormatFailure::notFound,     FormatFailure::notJSON,   FormatFailure::noEnvelope,    FormatFailure::newerVersion,
    FormatFailure::fieldMissing, FormatFailure::wrongType, FormatFailure::upgradeFailed, FormatFailure::couldNotWrite,
};

std::string_view toText(FormatFailure failure);
std::optional<FormatFailure> formatFailureFromText(std::string_view text);

// A failure of one member, with the path that leads to it ("tracks[2].name"; empty for the whole
// value).
struct FieldError {
  FormatFailure failure = FormatFailure::wrongType;
  std::string path;

  // "wrong type at tracks[2].name", "field missing at userID", "could not write at length".
  std::string message() const;
  bool operator==(const FieldError&) const = default;
};

}  // namespace marlowgate

template <>
struct std::hash<marlowgate::FormatFailure> {
  std::size_t operator()(marlowgate::FormatFailure failure) const noexcept {
    return std::hash<std::string_view>{}(marlowgate::toText(failure));
  }
};
