#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "base/Bytes.hpp"

namespace tallowmere {

// The record of a download's parts beside its partial file ("<partial>.parts"): the digest of the
// sealed header it was fetched under, then one SHA-256 digest per opened part appended to the
// partial, in order. A download that was cut short (a lost network, a quit, a kill) resumes from
// the parts whose bytes on disk still match their digests, and only for the same sealed object;
// everything after the first part that does not match goes.
class DownloadParts {
 public:
  static constexpr const char* suffix = ".parts";
  static constexpr std::size_t digestCount = 32;
  // The plaintext length of part `index` (from 1), or none outside the layout.
  using PlainCount = std::function<std::optional<std::int64_t>(std::int64_t index)>;

  static std::filesystem::path of(const std::filesystem::path& partial);

  // How many whole parts of `partial` can be kept for the object whose sealed header is `header`;
  // the partial and the record are cut back to exactly those. 0 when nothing can be kept, and then
  // both files are gone.
  static std::int64_t kept(const std::filesystem::path& partial, base::ByteView header, std::int64_t partCount,
                           const PlainCount& plainCount);

  // Opens the record to go on after `kept` parts; with none kept, it starts anew under `header`.
  DownloadParts(const std::filesystem::path& partial, base::ByteView header, std::int64_t kept);
  ~DownloadParts();
  DownloadParts(const DownloadParts&) = delete;
  DownloadParts& operator=(const DownloadParts&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // Notes the next part's plaintext, after it was appended to the partial.
  bool note(base::ByteView plain);
  // The download is whole (or given up): the record goes.
  static void remove(const std::filesystem::path& partial);

 private:
  int fd_ = -1;
};

}  // namespace tallowmere
