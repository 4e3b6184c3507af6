/*
 * Answers what a document on disk says about itself without reading it again while its stamp is
 * unchanged. `facts` takes a stamp and goes through `factsAt`, which answers from the entries or
 * reads and parses the file; `head` reads every time and refreshes the entry on the way. One lock
 * guards the entries and the read count, and it is not held while a file is read.
 */
#include "core/Sync/FileFactsCache.hpp"

#include <sys/stat.h>

#include "base/Bytes.hpp"
#include "base/Files.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {

FileFacts FileFacts::of(const FileHead& head, Role role) {
  // The values are matched to the fields by position, so they must follow the order in which
  // `FileFacts` declares them.
  FileFacts facts{head.kind,
                  head.formatVersion,
                  head.createdAt,
                  head.updatedAt,
                  head.images,
                  head.completed,
                  head.recordState,
                  false,
                  {},
                  false};
  if (role != Role::details) return facts;
  const std::string_view text = base::textViewOf(head.data);
  auto decoded = marlowgate::VersionedFile::decode(text, FileKinds::recordingDetails());
  // Details that do not decode still give the facts of the head, with `readsAsDetails` left false
  // and no recording files.
  if (!decoded) return facts;
  facts.readsAsDetails = true;
  facts.recordingFiles = RecordingFileNames::of(decoded->record);
  facts.isImported = decoded->record.file.has_value();
  return facts;
}

std::optional<FileFactsCache::Stamp> FileFactsCache::stamp(const std::filesystem::path& file) {
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0) return std::nullopt;
  // Inode and device are part of the stamp so that a file put in place of another is noticed even
  // when size and time agree.
  return Stamp{static_cast<std::int64_t>(status.st_mtim.tv_sec), static_cast<std::int64_t>(status.st_mtim.tv_nsec),
               static_cast<std::int64_t>(status.st_size), static_cast<std::uint64_t>(status.st_ino),
               static_cast<std::uint64_t>(status.st_dev)};
}

std::shared_ptr<const FileFacts> FileFactsCache::facts(const std::filesystem::path& file, FileFacts::Role role) {
  return factsAt(file, role, stamp(file));
}

std::shared_ptr<const FileFacts> FileFactsCache::facts(const std::filesystem::path& file, FileFacts::Role role,
                                                       Seen& seen) {
  auto current = stamp(file);
  // The caller's own last answer is tried first, without the lock. A missing file has no stamp and
  // must not match an empty `seen`, hence the test of `current`.
  if (current && seen.stamp == current) return seen.facts;
  auto answer = factsAt(file, role, current);
  seen = Seen{current, answer};
  return answer;
}

// A null answer means the file is missing, unreadable or has no head that parses. The entry is
// found by path alone, so a path is to be asked for with the same role each time.
std::shared_ptr<const FileFacts> FileFactsCache::factsAt(const std::filesystem::path& file, FileFacts::Role role,
                                                         const std::optional<Stamp>& current) {
  const std::string& key = file.native();
  if (!current) {
    std::lock_guard guard(mutex_);
    entries_.erase(key);
    return nullptr;
  }
  {
    std::lock_guard guard(mutex_);
    auto found = entries_.find(key);
    if (found != entries_.end() && found->second.stamp == *current) return found->second.facts;
  }
  // The stamp was taken before the read: a file that changes meanwhile is read again next time.
  std::shared_ptr<const FileFacts> read;
  if (auto bytes = base::files::readFile(file))
    if (auto head = FileHead::parse(*bytes)) read = std::make_shared<const FileFacts>(FileFacts::of(*head, role));
  // Two threads may have read the same file at once; the later one's entry stays. A failed read is
  // kept as null under its stamp, so the file is not tried again until it changes.
  std::lock_guard guard(mutex_);
  ++readCount_;
  entries_[key] = Entry{*current, read};
  return read;
}

// For a caller that needs the head itself, which the entries do not hold. As in `factsAt`, the
// stamp comes before the read, so a change in between makes the next `facts` read again.
std::optional<FileHead> FileFactsCache::head(const std::filesystem::path& file, FileFacts::Role role) {
  const auto key = file.string();
  auto current = stamp(file);
  std::optional<FileHead> head;
  if (auto bytes = base::files::readFile(file)) head = FileHead::parse(*bytes);
  std::shared_ptr<const FileFacts> read;
  if (head) read = std::make_shared<const FileFacts>(FileFacts::of(*head, role));
  std::lock_guard guard(mutex_);
  ++readCount_;
  if (!current)
    entries_.erase(key);
  else
    entries_[key] = Entry{*current, read};
  return head;
}

// Forgets the files not named in `paths`, which must be spelled as they were when asked for, since
// the text of the path is the key.
void FileFactsCache::keep(const std::unordered_set<std::string>& paths) {
  std::lock_guard guard(mutex_);
  std::erase_if(entries_, [&](const auto& entry) { return !paths.contains(entry.first); });
}

// Counts attempts to read, failed ones included; answers from an entry or from `seen` add nothing.
std::int64_t FileFactsCache::readCount() const {
  std::lock_guard guard(mutex_);
  return readCount_;
}

}  // namespace tallowmere
