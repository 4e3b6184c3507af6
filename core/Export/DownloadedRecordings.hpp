#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/UUID.hpp"
#include "core/Store/Sync/RecordingFileRow.hpp"

namespace base {
class Clock;
}

namespace tallowmere {

class DiskSpace;
class PlayedRecord;
class RecordStore;
class TallowmereEvent;

// The copies of recording files made on another computer and fetched from the service: under
// "Downloaded Recordings" in the data folder, one folder per account (the all-zero id for none),
// in it one per record. The store's recording-file rows say which copies exist; a copy is a cache,
// removed directly (never into the Trash), and its row then reads as on the service again.
//
// Keeps the disk from filling up: while the volume of the data folder has less than `threshold`
// bytes free, copies are removed, least recently played first.
//
// No state of its own: every operation runs on its caller's thread, store calls wait for the
// store's queue, and a failed removal is ignored.
class DownloadedRecordings {
 public:
  static constexpr const char* folderName = "Downloaded Recordings";
  // Eight thousand million bytes, not 8 GiB.
  static constexpr std::int64_t minimumFreeBytes = 8'000'000'000;

  DownloadedRecordings(std::shared_ptr<RecordStore> store, std::filesystem::path root,
                       std::shared_ptr<const DiskSpace> disk, std::shared_ptr<const base::Clock> clock,
                       std::function<void(const TallowmereEvent&)> record, std::int64_t threshold = minimumFreeBytes);

  // The data folder's folder of copies.
  static std::filesystem::path root(const std::filesystem::path& dataFolder);
  // The place of a row's copy under `root`; nothing when its file name is not one plain name,
  // which could lead outside that folder.
  static std::optional<std::filesystem::path> place(const RecordingFileRow& row, const std::filesystem::path& root);
  // A playable file of that name: the record's own one in its folder first, else the first
  // downloaded, live row of that name's copy when it is there.
  static std::optional<std::filesystem::path> file(const std::string& fileName, const base::UUID& recordID,
                                                   const std::filesystem::path& recordFolder, RecordStore* store,
                                                   const std::optional<std::filesystem::path>& root);
  // Removes a downloaded row's copy; the caller writes the row.
  static void remove(const RecordingFileRow& row, const std::optional<std::filesystem::path>& root);
  // At sign-out: the whole folder, files no row knows included, and every downloaded row forgotten.
  static void removeAll(const std::filesystem::path& root, RecordStore* store);

  // The player's loaded record, whose copies no room-making removes while it is played: a copy
  // taken from under the player would stop its playing, and a record's second track fetched
  // later would push out its first.
  void keepPlayed(std::shared_ptr<const PlayedRecord> played) { played_ = std::move(played); }

  const std::filesystem::path& root() const { return root_; }
  // Free bytes on the volume of the data folder; none when they cannot be told.
  std::optional<std::int64_t> freeBytes() const;
  // The recorded sizes of the copies; no file is measured.
  std::int64_t bytes() const;
  // Removes copies, least recently played first and never those in `keeping` nor those of the
  // record played now, until the disk has
  // `threshold` bytes free again; answers how many went.
  std::int64_t makeRoom(const std::set<base::UUID>& keeping) const;
  // At the person's request: every copy; answers their recorded sizes added up.
  std::int64_t removeAll() const;

 private:
  void forget(const RecordingFileRow& row) const;

  std::shared_ptr<RecordStore> store_;
  std::filesystem::path root_;
  std::shared_ptr<const DiskSpace> disk_;
  std::shared_ptr<const base::Clock> clock_;
  std::function<void(const TallowmereEvent&)> record_;
  std::int64_t threshold_;
  std::shared_ptr<const PlayedRecord> played_;
};

}  // namespace tallowmere
