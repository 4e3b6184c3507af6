#include "core/Export/ExportManifest.hpp"

#include "packages/formats/DocumentedFields.hpp"
#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {

namespace {

using marlowgate::JSONValue;

// Every key once: the coders and the documented paths are made from these, so they always agree.
namespace key {
constexpr const char* exportedAt = "exportedAt";
constexpr const char* appVersion = "appVersion";
constexpr const char* recordsTotal = "recordsTotal";
constexpr const char* recordsWritten = "recordsWritten";
constexpr const char* recordingsIncluded = "recordingsIncluded";
constexpr const char* stopped = "stopped";
constexpr const char* records = "records";

constexpr const char* reason = "reason";
constexpr const char* at = "at";

constexpr const char* id = "id";
constexpr const char* title = "title";
constexpr const char* startedAt = "startedAt";
constexpr const char* length = "length";
constexpr const char* state = "state";
constexpr const char* people = "people";
constexpr const char* folder = "folder";
constexpr const char* files = "files";
constexpr const char* recordingIncluded = "recordingIncluded";
constexpr const char* audioAvailable = "audioAvailable";
constexpr const char* downloaded = "downloaded";
constexpr const char* leftOutReason = "left_out_reason";  // the one key not spelt like its field
constexpr const char* updatedAt = "updatedAt";
}  // namespace key

// An empty optional is written as null, never left out.
template <typename T>
void fieldOrNull(marlowgate::ObjectWriter& out, const char* name, const std::optional<T>& member) {
  if (member)
    out.field(name, member);
  else
    out.raw(name, JSONValue());
}

}  // namespace

void decode(marlowgate::ObjectReader& in, ExportManifest::Stopped& stopped) {
  in.field(key::reason, stopped.reason);
  in.field(key::at, stopped.at);
  in.field(key::recordsWritten, stopped.recordsWritten);
}

void encode(marlowgate::ObjectWriter& out, const ExportManifest::Stopped& stopped) {
  out.field(key::reason, stopped.reason);
  out.field(key::at, stopped.at);
  out.field(key::recordsWritten, stopped.recordsWritten);
}

void decode(marlowgate::ObjectReader& in, ExportManifest::Record& record) {
  in.field(key::id, record.id);
  in.field(key::title, record.title);
  in.field(key::startedAt, record.startedAt);
  in.field(key::length, record.length);
  in.field(key::state, record.state);
  in.field(key::people, record.people);
  in.field(key::folder, record.folder);
  in.field(key::files, record.files);
  in.field(key::recordingIncluded, record.recordingIncluded);
  in.field(key::audioAvailable, record.audioAvailable);
  in.field(key::downloaded, record.downloaded);
  in.field(key::leftOutReason, record.leftOutReason);
  in.field(key::updatedAt, record.updatedAt);
}

void encode(marlowgate::ObjectWriter& out, const ExportManifest::Record& record) {
  out.field(key::id, record.id);
  out.field(key::title, record.title);
  out.field(key::startedAt, record.startedAt);
  out.field(key::length, record.length);
  out.field(key::state, record.state);
  out.field(key::people, record.people);
  fieldOrNull(out, key::folder, record.folder);
  out.field(key::files, record.files);
  out.field(key::recordingIncluded, record.recordingIncluded);
  out.field(key::audioAvailable, record.audioAvailable);
  out.field(key::downloaded, record.downloaded);
  fieldOrNull(out, key::leftOutReason, record.leftOutReason);
  out.field(key::updatedAt, record.updatedAt);
}

void decode(marlowgate::ObjectReader& in, ExportManifest& manifest) {
  in.field(key::exportedAt, manifest.exportedAt);
  in.field(key::appVersion, manifest.appVersion);
  in.field(key::recordsTotal, manifest.recordsTotal);
  in.field(key::recordsWritten, manifest.recordsWritten);
  in.field(key::recordingsIncluded, manifest.recordingsIncluded);
  in.field(key::stopped, manifest.stopped);
  in.field(key::records, manifest.records);
}

void encode(marlowgate::ObjectWriter& out, const ExportManifest& manifest) {
  out.field(key::exportedAt, manifest.exportedAt);
  out.field(key::appVersion, manifest.appVersion);
  out.field(key::recordsTotal, manifest.recordsTotal);
  out.field(key::recordsWritten, manifest.recordsWritten);
  out.field(key::recordingsIncluded, manifest.recordingsIncluded);
  fieldOrNull(out, key::stopped, manifest.stopped);
  out.field(key::records, manifest.records);
}

std::vector<std::string> ExportManifest::Record::fieldPaths() {
  using std::string;
  return {key::id,
          key::title,
          key::startedAt,
          key::length,
          key::state,
          string(key::people) + "[]",
          key::folder,
          string(key::files) + "[]",
          key::recordingIncluded,
          key::audioAvailable,
          key::downloaded,
          key::leftOutReason,
          key::updatedAt};
}

std::vector<std::string> ExportManifest::fieldPaths() {
  const std::string stoppedPrefix = std::string(key::stopped) + ".";
  return marlowgate::concatPaths(std::vector<std::string>{key::exportedAt, key::appVersion, key::recordsTotal,
                                                          key::recordsWritten, key::recordingsIncluded},
                                 std::vector<std::string>{stoppedPrefix + key::reason, stoppedPrefix + key::at,
                                                          stoppedPrefix + key::recordsWritten},
                                 marlowgate::fieldPaths<Record>(std::string(key::records) + "[]"));
}

const marlowgate::FileKind<ExportManifest>& ExportManifest::fileKind() {
  static const marlowgate::FileKind<ExportManifest> kindOfFile{std::string(kind), currentVersion};
  return kindOfFile;
}

std::optional<std::string> ExportManifest::data(const base::UUID& userID) const {
  auto bytes = marlowgate::VersionedFile::encode(*this, fileKind(), userID);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

}  // namespace tallowmere
