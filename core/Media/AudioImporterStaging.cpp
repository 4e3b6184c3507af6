/*
 * Copies a chosen media file into a folder of its own under the staging folder and records its
 * name, lower-cased kind, size and birth time. stage gets those facts from kindOf and fileCreated
 * but does not call accepts, so a caller that wants unaccepted kinds turned away has to ask first.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <system_error>

#include "base/Text.hpp"
#include "core/Media/AudioImporter.hpp"

namespace tallowmere::AudioImporter {

const std::set<std::string>& acceptedExtensions() {
  static const std::set<std::string> extensions{"m4a", "aac", "mp3", "wav", "aif", "aiff", "caf", "mp4", "m4v", "mov"};
  return extensions;
}

std::string kindOf(const Path& file) {
  const std::string name = file.filename().string();
  // The last dot decides: "Interview.M4A" gives "m4a", while "README" and "ends.with.dot." both
  // give an empty kind, which the accepted set does not hold.
  const auto dot = name.rfind('.');
  if (dot == std::string::npos) return {};
  return base::lowerCased(name.substr(dot + 1));
}

bool accepts(const Path& file) { return acceptedExtensions().contains(kindOf(file)); }

std::string Staged::title() const {
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

std::optional<Date> fileCreated(const Path& file) {
  struct statx facts {};
  if (::statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME, &facts) != 0) return std::nullopt;
  if (!(facts.stx_mask & STATX_BTIME)) return std::nullopt;  // the file system keeps no birth time
  return Date{std::chrono::seconds(facts.stx_btime.tv_sec) + std::chrono::nanoseconds(facts.stx_btime.tv_nsec)};
}

base::files::FileResult<Staged> stage(const Path& chosen, const Path& staging, const base::UUID& id) {
  Staged staged;
  staged.id = id;
  staged.name = chosen.filename().string();
  staged.kind = kindOf(chosen);
  staged.fileCreated = fileCreated(chosen);
  const Path folder = staging / id.text();
  if (auto made = base::files::makeFolders(folder); !made) return std::unexpected(made.error());
  // Of the chosen name just the lower-cased extension reaches this path, so "Team Call.MOV" is
  // copied under the stem with ".mov".
  staged.copy = folder / (std::string(copyStem) + "." + staged.kind);
  std::error_code error;
  std::filesystem::copy_file(chosen, staged.copy, std::filesystem::copy_options::overwrite_existing, error);
  if (error) return std::unexpected(base::files::FileError{error.value(), "copy", chosen.string()});
  const auto size = std::filesystem::file_size(staged.copy, error);
  // The copy exists by now, so a size that cannot be read is recorded as 0 and does not fail the
  // staging.
  staged.bytes = error ? 0 : std::int64_t(size);
  return staged;
}

Date startTime(std::optional<Date> metadata, std::optional<Date> fileCreated, Date now) {
  if (metadata) return *metadata;
  if (fileCreated) return *fileCreated;
  return now;
}

}  // namespace tallowmere::AudioImporter
