/*
 * Ties the details file name to the versioned-file code. The two directions take different kinds:
 * reading asks for the current one, while writing lets the content decide, so the version on disk
 * can be below 9.
 */
#include "core/Formats/DetailsStore.hpp"

#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere::DetailsStore {

std::optional<RecordingDetails> read(const std::filesystem::path& folder) {
  return marlowgate::VersionedFile::readRecord(folder / fileName, FileKinds::recordingDetails());
}

std::expected<void, marlowgate::FormatFailure> write(const RecordingDetails& details,
                                                     const std::filesystem::path& folder, const base::UUID& userID) {
  return marlowgate::VersionedFile::write(details, folder / fileName, FileKinds::detailsKind(details), userID);
}

}  // namespace tallowmere::DetailsStore
