#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/UUID.hpp"
#include "packages/formats/FileKind.hpp"
#include "packages/formats/FormatEnvelope.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace marlowgate {

// One kind of JSON-lines file and the record type of its lines. Unlike FileKind, its steps are not
// checked when it is made: `load` refuses an older file whose steps are incomplete.
template <typename Record>
struct JSONLinesKind {
  std::string name;
  std::int64_t currentVersion = 1;
  std::vector<UpgradeStep> steps;
};

template <typename Record>
struct JSONLinesContents {
  FormatEnvelope envelope;    // as found; after an upgrade the new head
  std::vector<Record> lines;  // the lines that could be read, in file order
  std::int64_t skipped = 0;   // non-empty lines after the head that could not be read

  bool operator==(const JSONLinesContents&) const = default;
};

// Files that grow by appending: an envelope head line, then one compact JSON record per line. Bad
// lines are skipped, never fatal; appends write only the new bytes at the end; an older file is
// upgraded and rewritten whole by `load` (no kept copy). Every failure is a value.
namespace JSONLinesFile {

using Path = std::filesystem::path;

template <typename Record>
[[nodiscard]] std::expected<JSONLinesContents<Record>, FormatReadError> load(const Path& location,
                                                                             const JSONLinesKind<Record>& kind);
// Creates the file with a head carrying `userID` when nothing exists; an existing file keeps its head.
template <typename Record>
[[nodiscard]] std::expected<void, FormatFailure> append(const std::vector<Record>& lines, const Path& location,
                                                        const JSONLinesKind<Record>& kind, const base::UUID& userID);
// Replaces the whole file atomically, unless its head says a newer version.
template <typename Record>
[[nodiscard]] std::expected<void, FormatFailure> replace(const std::vector<Record>& lines, const Path& location,
                                                         const JSONLinesKind<Record>& kind, const base::UUID& userID);

namespace detail {

// The head and the non-empty record lines of a file, after every check that comes before the lines.
struct Pieces {
  std::string bytes;
  FormatEnvelope envelope;
  std::vector<std::string_view> lines;  // into `bytes`
};
[[nodiscard]] std::expected<Pieces, FormatReadError> split(const Path& location, const std::string& name,
                                                           std::int64_t currentVersion,
                                                           const std::vector<UpgradeStep>& steps);
// An older line brought to the current version: nothing when it is not a JSON object (the line is
// skipped), "upgrade_failed" when a step fails or the result cannot be printed.
[[nodiscard]] std::expected<std::optional<JSONValue>, FormatFailure> upgradeLine(std::string_view line,
                                                                                 std::int64_t foundVersion,
                                                                                 const std::vector<UpgradeStep>& steps);
// Reads only the first line (at most 4096 bytes).
[[nodiscard]] std::expected<FormatEnvelope, FormatFailure> headEnvelope(const Path& location);
[[nodiscard]] std::expected<void, FormatFailure> replaceBytes(const std::string& lineBytes, const Path& location,
                                                              const std::string& name, std::int64_t currentVersion,
                                                              const base::UUID& userID);
// The checks of `append` up to the point where an older file must be upgraded. Answers the head.
[[nodiscard]] std::expected<FormatEnvelope, FormatFailure> appendableHead(const Path& location, const std::string& name,
                                                                          std::int64_t currentVersion);
[[nodiscard]] std::expected<void, FormatFailure> appendBytes(const std::string& lineBytes, const Path& location);
bool exists(const Path& location);

// Each record compact and followed by a newline; nothing if any record cannot be written.
template <typename Record>
std::optional<std::string> encode(const std::vector<Record>& lines) {
  std::string bytes;
  for (const auto& line : lines) {
    auto text = encodeJSON(line, JSONStyle::compact);
    if (!text) return std::nullopt;
    bytes += *text;
    bytes += '\n';
  }
  return bytes;
}

}  // namespace detail

template <typename Record>
[[nodiscard]] std::expected<JSONLinesContents<Record>, FormatReadError> load(const Path& location,
                                                                             const JSONLinesKind<Record>& kind) {
  auto pieces = detail::split(location, kind.name, kind.currentVersion, kind.steps);
  if (!pieces) return std::unexpected(std::move(pieces.error()));
  JSONLinesContents<Record> contents{pieces->envelope, {}, 0};
  std::int64_t found = pieces->envelope.formatVersion;
  for (std::string_view line : pieces->lines) {
    if (found == kind.currentVersion) {
      auto record = decodeJSON<Record>(line);
      if (record)
        contents.lines.push_back(std::move(*record));
      else
        ++contents.skipped;
      continue;
    }
    auto upgraded = detail::upgradeLine(line, found, kind.steps);
    if (!upgraded) return std::unexpected(FormatReadError{upgraded.error(), pieces->envelope});
    if (!*upgraded) {
      ++contents.skipped;
      continue;
    }
    auto record = fromJSON<Record>(**upgraded);
    if (record)
      contents.lines.push_back(std::move(*record));
    else
      ++contents.skipped;
  }
  if (found < kind.currentVersion) {
    if (!replace(contents.lines, location, kind, pieces->envelope.userID))
      return std::unexpected(FormatReadError{FormatFailure::upgradeFailed, pieces->envelope});
    contents.envelope = FormatEnvelope{kind.currentVersion, kind.name, pieces->envelope.userID, std::nullopt};
  }
  return contents;
}

template <typename Record>
[[nodiscard]] std::expected<void, FormatFailure> replace(const std::vector<Record>& lines, const Path& location,
                                                         const JSONLinesKind<Record>& kind, const base::UUID& userID) {
  auto bytes = detail::encode(lines);
  if (!bytes) {
    // A newer file is still reported as such, whatever the lines.
    auto head = detail::headEnvelope(location);
    if (head && head->formatVersion > kind.currentVersion) return std::unexpected(FormatFailure::newerVersion);
    return std::unexpected(FormatFailure::couldNotWrite);
  }
  return detail::replaceBytes(*bytes, location, kind.name, kind.currentVersion, userID);
}

template <typename Record>
[[nodiscard]] std::expected<void, FormatFailure> append(const std::vector<Record>& lines, const Path& location,
                                                        const JSONLinesKind<Record>& kind, const base::UUID& userID) {
  if (!detail::exists(location)) return replace(lines, location, kind, userID);
  auto head = detail::appendableHead(location, kind.name, kind.currentVersion);
  if (!head) return std::unexpected(head.error());
  if (head->formatVersion < kind.currentVersion) {
    auto loaded = load(location, kind);
    if (!loaded) return std::unexpected(loaded.error().failure);
  }
  auto bytes = detail::encode(lines);
  if (!bytes) return std::unexpected(FormatFailure::couldNotWrite);
  return detail::appendBytes(*bytes, location);
}

}  // namespace JSONLinesFile

}  // namespace marlowgate
