#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/Formats/FileHead.hpp"
#include "core/Sync/FileFacts.hpp"

namespace tallowmere {

// The facts of record documents, read again only when a file's stamp (modification time, size,
// inode and device) changed, so an idle pass over the library costs one stat per document. Shared
// by the record sync and the recording-file sync; safe from any thread (the lock guards only the
// map: stat, read and parse happen outside it).
class FileFactsCache {
 public:
  struct Stamp {
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    std::int64_t size = 0;
    std::uint64_t number = 0;  // inode
    std::uint64_t device = 0;
    bool operator==(const Stamp&) const = default;
  };

  // What one caller last had of one file: the stamp and the answer that came with it.
  struct Seen {
    std::optional<Stamp> stamp;
    std::shared_ptr<const FileFacts> facts;
  };

  // From the cache while the file's stamp holds; none when the file is missing, unreadable or
  // has no head (such answers are cached too). Shared and never changed: a pass over a large
  // library copies nothing per document.
  std::shared_ptr<const FileFacts> facts(const std::filesystem::path& file, FileFacts::Role role);
  // The same, answered from `seen` while the file's stamp is the one seen there, without the
  // lock or the map (whose look-up missed the processor's caches four times a document in an
  // idle pass over a large library); `seen` takes every other answer.
  std::shared_ptr<const FileFacts> facts(const std::filesystem::path& file, FileFacts::Role role, Seen& seen);
  // Always read from disk, for sending exactly these bytes; the cache takes what was read.
  std::optional<FileHead> head(const std::filesystem::path& file, FileFacts::Role role);
  // Drops every entry whose path is not in `paths`.
  void keep(const std::unordered_set<std::string>& paths);

  std::int64_t readCount() const;
  static std::optional<Stamp> stamp(const std::filesystem::path& file);

 private:
  struct Entry {
    Stamp stamp;
    std::shared_ptr<const FileFacts> facts;
  };

  std::shared_ptr<const FileFacts> factsAt(const std::filesystem::path& file, FileFacts::Role role,
                                           const std::optional<Stamp>& current);

  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  std::int64_t readCount_ = 0;
};

}  // namespace tallowmere
