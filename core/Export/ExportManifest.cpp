/*
 * Writes the manifest of a whole-library export as JSON. One coding function per type names its
 * fields, and the same function serves every coder: writing, reading and listing field paths.
 * Top-level fields come first, then the stop details if there were any, then the records, each
 * passed through its own coding function.
 */
#include "core/Export/ExportManifest.hpp"

#include <type_traits>

#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/RecordCoding.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {

namespace {

// An empty optional is written as null, never left out; reading and listing take it as any other field.
template <typename Coder, typename T>
void nullable(Coder& coder, const char* key, T& member) {
  // Only the writer gets this branch; for other coders it is not compiled, so they need no `raw`.
  // The early return keeps the key from being written twice, and a filled optional falls through
  // to `field`.
  if constexpr (std::is_same_v<Coder, marlowgate::ObjectWriter>) {
    if (!member) return coder.raw(key, marlowgate::JSONValue());
  }
  coder.field(key, member);
}

template <typename Coder, typename R>
void codeStopped(Coder& coder, R& stopped) {
  MARLOWGATE_FIELDS(coder, stopped, reason, at, recordsWritten);
}

template <typename Coder, typename R>
void codeRecord(Coder& coder, R& record) {
  MARLOWGATE_FIELDS(coder, record, id, title, startedAt, length, state, people);
  nullable(coder, "folder", record.folder);
  MARLOWGATE_FIELDS(coder, record, files, recordingIncluded, audioAvailable, downloaded);
  nullable(coder, "left_out_reason", record.leftOutReason);  // the one key not spelt like its member
  MARLOWGATE_FIELDS(coder, record, updatedAt);
}

template <typename Coder, typename R>
void codeManifest(Coder& coder, R& manifest) {
  MARLOWGATE_FIELDS(coder, manifest, exportedAt, appVersion, recordsTotal, recordsWritten, recordingsIncluded);
  nullable(coder, "stopped", manifest.stopped);
  MARLOWGATE_FIELDS(coder, manifest, records);
}

}  // namespace

MARLOWGATE_CODED_BY(ExportManifest::Stopped, codeStopped)
MARLOWGATE_CODED_BY(ExportManifest::Record, codeRecord)
MARLOWGATE_CODED_BY(ExportManifest, codeManifest)

std::vector<std::string> ExportManifest::fieldPaths() { return marlowgate::listedPaths<ExportManifest>(); }

const marlowgate::FileKind<ExportManifest>& ExportManifest::fileKind() {
  // Built on the first call and kept for the program's life, so the returned reference stays
  // valid.
  static const marlowgate::FileKind<ExportManifest> kindOfFile{std::string(kind), currentVersion};
  return kindOfFile;
}

std::optional<std::string> ExportManifest::data(const base::UUID& userID) const {
  auto bytes = marlowgate::VersionedFile::encode(*this, fileKind(), userID);
  // The cause of a failed encoding is dropped here; callers learn only that there are no bytes.
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace tallowmere
