#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/UUID.hpp"
#include "packages/formats/FileKind.hpp"
#include "packages/formats/FormatEnvelope.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace marlowgate {

// Stored documents: one JSON object per file holding the record's members and the envelope.
// Reading refuses another kind ("wrong_type") or a newer version ("newer_version") and upgrades an
// older one in memory. Writing replaces the file whole and atomically, refuses to overwrite a newer
// version, and keeps the older bytes beside the file ("details.v7.json") before replacing an older
// version. Every failure is a value: no file content can stop the program.
namespace VersionedFile {

using Path = std::filesystem::path;

template <typename Record>
[[nodiscard]] std::expected<Loaded<Record>, FormatReadError> decode(std::string_view bytes,
                                                                    const FileKind<Record>& kind);
template <typename Record>
[[nodiscard]] std::expected<Loaded<Record>, FormatReadError> read(const Path& location, const FileKind<Record>& kind);
// The record alone, or nothing whatever kept it from being read: for readers that take every
// failure alike.
template <typename Record>
[[nodiscard]] std::optional<Record> readRecord(const Path& location, const FileKind<Record>& kind);
// Pretty-printed, keys sorted, "/" unescaped, exactly one final newline.
template <typename Record>
[[nodiscard]] std::expected<std::string, FormatFailure> encode(const Record& record, const FileKind<Record>& kind,
                                                               const base::UUID& userID);
template <typename Record>
[[nodiscard]] std::expected<void, FormatFailure> write(const Record& record, const Path& location,
                                                       const FileKind<Record>& kind, const base::UUID& userID);
// The folder of `location`, then its name without extension, ".v", the version, ".json".
Path keptCopyURL(const Path& location, std::int64_t version);

namespace detail {

struct OpenedDocument {
  JSONValue document;       // the top-level object, upgraded to the current version
  FormatEnvelope envelope;  // as found
};

// Every check of a read up to decoding the record, including the in-memory upgrade.
[[nodiscard]] std::expected<OpenedDocument, FormatReadError> open(std::string_view bytes, const std::string& name,
                                                                  std::int64_t currentVersion,
                                                                  const std::vector<UpgradeStep>& steps);
// The record's members with the envelope written over them, printed with the document settings.
[[nodiscard]] std::expected<std::string, FormatFailure> finish(std::expected<JSONValue, FieldError> record,
                                                               const std::string& name, std::int64_t currentVersion,
                                                               const base::UUID& userID);
// The file mechanics of `write` once the bytes exist; `readsBack` decodes bytes with the kind.
[[nodiscard]] std::expected<void, FormatFailure> store(const std::string& bytes, const Path& location,
                                                       std::int64_t currentVersion,
                                                       const std::function<bool(std::string_view)>& readsBack);
// Called after a read found the current version.
void removeKeptCopies(const Path& location);
[[nodiscard]] std::expected<std::string, FormatReadError> readBytes(const Path& location);

}  // namespace detail

template <typename Record>
[[nodiscard]] std::expected<Loaded<Record>, FormatReadError> decode(std::string_view bytes,
                                                                    const FileKind<Record>& kind) {
  auto opened = detail::open(bytes, kind.name, kind.currentVersion, kind.steps);
  if (!opened) return std::unexpected(std::move(opened.error()));
  auto record = fromJSON<Record>(opened->document);
  if (!record) return std::unexpected(FormatReadError{record.error().failure, std::move(opened->envelope)});
  std::int64_t found = opened->envelope.formatVersion;
  return Loaded<Record>{std::move(*record), std::move(opened->envelope), found};
}

template <typename Record>
[[nodiscard]] std::expected<Loaded<Record>, FormatReadError> read(const Path& location, const FileKind<Record>& kind) {
  auto bytes = detail::readBytes(location);
  if (!bytes) return std::unexpected(std::move(bytes.error()));
  auto loaded = decode(*bytes, kind);
  if (loaded && loaded->foundVersion == kind.currentVersion) detail::removeKeptCopies(location);
  return loaded;
}

template <typename Record>
[[nodiscard]] std::optional<Record> readRecord(const Path& location, const FileKind<Record>& kind) {
  auto loaded = read(location, kind);
  if (!loaded) return std::nullopt;
  return std::move(loaded->record);
}

template <typename Record>
[[nodiscard]] std::expected<std::string, FormatFailure> encode(const Record& record, const FileKind<Record>& kind,
                                                               const base::UUID& userID) {
  return detail::finish(toJSON(record), kind.name, kind.currentVersion, userID);
}

template <typename Record>
[[nodiscard]] std::expected<void, FormatFailure> write(const Record& record, const Path& location,
                                                       const FileKind<Record>& kind, const base::UUID& userID) {
  auto bytes = encode(record, kind, userID);
  if (!bytes) return std::unexpected(bytes.error());
  return detail::store(*bytes, location, kind.currentVersion,
                       [&kind](std::string_view written) { return decode(written, kind).has_value(); });
}

}  // namespace VersionedFile

}  // namespace marlowgate
