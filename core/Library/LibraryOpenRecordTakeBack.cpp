// Taking this computer's version of the open record back from the copy sync kept when another
// computer's edit was shown in its place.
#include <filesystem>

#include "base/Files.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/EditStamp.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Library/ConflictCopies.hpp"
#include "core/Library/LibraryApp.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Sync/SyncFileWrites.hpp"
#include "core/Transcript/Transcript.hpp"
#include "packages/formats/VersionedFile.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// The version the taken-back one replaces goes beside it in its turn, so nothing is lost.
bool takeBackKeepAside(const std::filesystem::path& folder, const char* document, marlowgate::Log& log,
                       const marlowgate::Timestamp& now) {
  const auto current = base::files::readText(folder / (std::string(document) + ".json"));
  if (!current) return false;
  const auto kept = SyncFileWrites::writeConflictCopy(base::bytesOf(*current), folder, document,
                                                      ConflictCopies::takenBackOverDevice, now.date(), log);
  return kept.has_value();
}

}  // namespace

bool LibraryOpenRecord::takeBack(const ConflictCopy& copy) {
  const auto& shown = model_.open();
  const auto thisDevice = model_.app().environment().identifiers.deviceID;
  // Only a name this folder's listing gives, and only this computer's own version.
  if (!shown || shown->folder.empty() || ConflictCopies::of(copy.fileName, thisDevice) != copy ||
      !copy.thisComputersEdit)
    return false;
  const auto id = shown->id;
  const Path folder = shown->folder;
  const Path source = folder / copy.fileName;
  auto& log = *model_.app().environment().log;
  const auto now = host_.now();
  bool taken = false;
  if (copy.document == ConflictCopy::Document::details) {
    const auto mine = marlowgate::VersionedFile::read(source, FileKinds::recordingDetails());
    if (!mine || mine->record.id != id) return false;
    // A new edit of this computer's: stamped now, it wins over the other computers' versions
    // and goes to them with the next sync.
    const auto written = editDetailsFile(id, folder, [&](RecordingDetails& details) {
      if (!takeBackKeepAside(folder, "details", log, now)) return false;
      details = mine->record;
      return true;
    });
    if (!written) return false;
    if (model_.app().hasRecordStore()) model_.app().detailsWritten(*written, folder);
    taken = true;
  } else {
    const auto mine = marlowgate::VersionedFile::read(source, FileKinds::transcript());
    if (!mine || mine->record.recordingID != id) return false;
    std::optional<Transcript> written;
    model_.app().onFileWriter([&] {
      if (!takeBackKeepAside(folder, "record-transcript", log, now)) return;
      const auto current = model_.app().readTranscript(folder);
      Transcript transcript = mine->record;
      transcript.updatedAt = current ? editStamp(current->updatedAt, now) : now;
      if (model_.app().writeTranscript(transcript, folder)) written = std::move(transcript);
    });
    if (!written) {
      writeFailed();
      return false;
    }
    model_.app().transcriptWritten(*written, folder, std::nullopt);
    taken = true;
  }
  // Its words are the record's again; the copy would only say what is no longer so.
  std::error_code ignored;
  std::filesystem::remove(source, ignored);
  reopen();
  return taken;
}

}  // namespace tallowmere
