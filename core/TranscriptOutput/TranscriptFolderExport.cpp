// One record exported as a folder: assembled in a fresh folder beside the destination, on its
// volume, and swapped in whole, so the destination keeps what it had until the new folder is
// complete.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

#include "base/FileDescriptor.hpp"
#include "base/FolderSync.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/TranscriptOutput/TranscriptExporter.hpp"
#include "core/TranscriptOutput/TranscriptFile.hpp"
#include "core/TranscriptOutput/TranscriptRenderer.hpp"

namespace tallowmere::TranscriptExporter {
namespace {

namespace fs = std::filesystem;

std::unexpected<FolderFailure> failed(const std::error_code& error) {
  return std::unexpected(isOutOfSpace(error) ? FolderFailure::notEnoughSpace : FolderFailure::couldNotWrite);
}
std::unexpected<FolderFailure> failed(base::SystemError error) {
  return failed(std::error_code(error.number, std::generic_category()));
}
std::unexpected<base::SystemError> lastError() { return std::unexpected(base::SystemError::last()); }

// A name read from a document may only name an entry of its own folder.
bool isOnePlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos && name.size() <= TranscriptFile::maxNameBytes;
}

// A regular file itself, not a link that could lead out of the record.
bool isRegularFile(const fs::path& path) {
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::regular;
}

// The folder that holds the staged export; removed with whatever is in it on every way out.
class StagingArea {
 public:
  static std::expected<StagingArea, base::SystemError> besides(const fs::path& destination) {
    fs::path parent = destination.parent_path().empty() ? fs::path(".") : destination.parent_path();
    std::string pattern = (parent / ".export-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return lastError();
    return StagingArea(fs::path(pattern));
  }
  StagingArea(StagingArea&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  StagingArea(const StagingArea&) = delete;
  StagingArea& operator=(const StagingArea&) = delete;
  ~StagingArea() {
    if (!path_.empty()) (void)base::files::removeItem(path_);
  }
  const fs::path& path() const { return path_; }

 private:
  explicit StagingArea(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

// Puts `staged` at `destination` in one step. Something already there is exchanged with the staged
// folder (so no moment sees neither) and then lies at `staged`, to be removed with the staging area.
// File systems without the exchange (some network and layered ones) get two renames instead: the
// old content moves aside into the staging area, and comes back if the new one cannot go in.
std::expected<void, base::SystemError> swapIn(const fs::path& staged, const fs::path& destination) {
  if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) return lastError();
  if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return lastError();
  fs::path aside = staged.string() + ".old";
  if (::rename(destination.c_str(), aside.c_str()) != 0 && errno != ENOENT) return lastError();
  if (::rename(staged.c_str(), destination.c_str()) == 0) return {};
  auto error = base::SystemError::last();
  (void)::rename(aside.c_str(), destination.c_str());
  return std::unexpected(error);
}

// Copies `from` into a new file `to` and reports the system's own error. (The standard library's
// copy reports a volume that fills up midway as an input/output error, which would hide a full disk.)
std::expected<void, base::SystemError> copyFile(const fs::path& from, const fs::path& to) {
  base::FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (in.get() < 0) return lastError();
  base::FileDescriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (out.get() < 0) return lastError();
  bool kernelCopy = true;  // copy_file_range where the file systems allow it, else read and write
  std::vector<char> buffer;
  while (true) {
    ssize_t copied = -1;
    if (kernelCopy) {
      copied = ::copy_file_range(in.get(), nullptr, out.get(), nullptr, 1 << 30, 0);
      if (copied < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        kernelCopy = false;
        continue;
      }
    } else {
      buffer.resize(1 << 16);
      copied = ::read(in.get(), buffer.data(), buffer.size());
      if (copied > 0) {
        if (auto wrote = base::writeAll(out.get(), std::string_view(buffer.data(), std::size_t(copied))); !wrote)
          return std::unexpected(wrote.error());
      }
    }
    if (copied == 0) break;
    if (copied < 0 && errno != EINTR) return lastError();
  }
  return out.close();
}

std::expected<void, FolderFailure> copyInto(const fs::path& file, const fs::path& folder) {
  if (auto copied = copyFile(file, folder / file.filename()); !copied) return failed(copied.error());
  return {};
}

std::expected<std::vector<std::string>, FolderFailure> assembleIn(const fs::path& staging,
                                                                  const std::optional<NamedData>& transcript,
                                                                  const std::vector<fs::path>& files,
                                                                  const std::vector<fs::path>& images,
                                                                  const fs::path& at, const IsCancelled& isCancelled) {
  std::vector<std::string> written;
  fs::path folder = staging / at.filename();
  if (auto made = base::files::makeFolders(folder); !made) return failed(base::SystemError{made.error().code});
  if (transcript) {
    if (!isOnePlainName(transcript->name)) return std::unexpected(FolderFailure::couldNotWrite);
    auto wrote =
        base::files::writeAtomically(folder / transcript->name, transcript->data, base::files::Durability::ordinary);
    if (!wrote) return failed(base::SystemError{wrote.error().code});
    written.push_back(transcript->name);
  }
  for (const fs::path& file : files) {
    if (isCancelled()) return std::unexpected(FolderFailure::cancelled);
    if (auto copied = copyInto(file, folder); !copied) return std::unexpected(copied.error());
    written.push_back(file.filename().string());
  }
  if (!images.empty()) {
    if (auto made = base::files::makeFolders(folder / "images"); !made)
      return failed(base::SystemError{made.error().code});
    for (const fs::path& image : images) {
      if (isCancelled()) return std::unexpected(FolderFailure::cancelled);
      if (auto copied = copyInto(image, folder / "images"); !copied) return std::unexpected(copied.error());
      written.push_back("images/" + image.filename().string());
    }
  }
  if (isCancelled()) return std::unexpected(FolderFailure::cancelled);
  if (auto swapped = swapIn(folder, at); !swapped) return failed(swapped.error());
  // The export is in place; until its folder is flushed a power cut may still lose it.
  if (auto flushed = base::files::syncFolder(at.parent_path()); !flushed)
    return failed(base::SystemError{flushed.error().code});
  return written;
}

}  // namespace

std::expected<std::vector<std::string>, FolderFailure> assembleFolder(const std::optional<NamedData>& transcript,
                                                                      const std::vector<fs::path>& files,
                                                                      const std::vector<fs::path>& images,
                                                                      const fs::path& at,
                                                                      const IsCancelled& isCancelled) {
  // A destination must name a new entry of its folder: "." or ".." name a folder that exists, and
  // staging "inside" it would write straight into that folder.
  if (const fs::path last = at.filename(); last.empty() || last == "." || last == "..")
    return std::unexpected(FolderFailure::couldNotWrite);
  auto staging = StagingArea::besides(at);
  // A full volume may already refuse the staging folder: that is told as such too.
  if (!staging) return failed(staging.error());
  return assembleIn(staging->path(), transcript, files, images, at, isCancelled);
}

std::expected<void, FolderFailure> exportFolder(const fs::path& record, const std::string& userName,
                                                ExportFormat format, PageSize page, const fs::path& to,
                                                const FreeBytes& freeBytes, const IsCancelled& isCancelled,
                                                const TranscriptStore& store) {
  auto read = input(record, userName, store);
  if (!read) return std::unexpected(FolderFailure::unreadable);
  NamedData transcript{suggestedName(read->input.startedAt, read->input.title, format), {}};
  if (format == ExportFormat::pdf) {
    auto made = pdf(read->input, read->stem, page);
    if (!made) return std::unexpected(FolderFailure::couldNotRender);
    transcript.data = std::move(*made);
  } else {
    std::string text = TranscriptRenderer::render(read->input, read->stem);
    transcript.data.assign(text.begin(), text.end());
  }
  std::vector<fs::path> files = recordingFiles(record);
  std::vector<fs::path> images = imageFiles(record);
  std::int64_t needed = bytes(files) + bytes(images) + std::int64_t(transcript.data.size());
  fs::path parent = to.parent_path().empty() ? fs::path(".") : to.parent_path();
  if (std::optional<std::int64_t> free = freeBytes(parent); free && *free < needed)
    return std::unexpected(FolderFailure::notEnoughSpace);
  // A volume found full while writing is reported as such too: the check above may have been
  // skipped, or the space taken meanwhile.
  auto assembled = assembleFolder(transcript, files, images, to, isCancelled);
  if (!assembled) return std::unexpected(assembled.error());
  return {};
}

std::vector<std::string> recordingNames(const fs::path& record) {
  std::optional<RecordingDetails> details = DetailsStore::read(record);
  std::vector<RecordingDetails::Source> sources =
      details ? details->audioSources()
              : std::vector<RecordingDetails::Source>{RecordingDetails::Source::microphone,
                                                      RecordingDetails::Source::system};
  std::vector<std::string> names;
  for (RecordingDetails::Source source : sources) names.push_back(trackFileName(source));
  names.push_back("screen.mp4");
  names.push_back("camera.mp4");
  return names;
}

std::vector<fs::path> recordingFiles(const fs::path& record) {
  std::vector<fs::path> out;
  for (const std::string& name : recordingNames(record))
    if (isRegularFile(record / name)) out.push_back(record / name);
  return out;
}

std::vector<fs::path> imageFiles(const fs::path& record) {
  std::optional<RecordingDetails> details = DetailsStore::read(record);
  if (!details) return {};
  std::vector<fs::path> out;
  for (const RecordingDetails::Image& image : details->images) {
    if (image.kind == RecordingDetails::Image::Kind::attendees || !isOnePlainName(image.fileName)) continue;
    fs::path file = record / "images" / image.fileName;
    if (isRegularFile(file)) out.push_back(std::move(file));
  }
  return out;
}

std::int64_t bytes(const std::vector<fs::path>& files) {
  std::int64_t total = 0;
  for (const fs::path& file : files) {
    std::error_code error;
    auto size = fs::file_size(file, error);
    if (!error) total += std::int64_t(size);
  }
  return total;
}

bool isOutOfSpace(const std::error_code& error) {
  if (error.category() != std::generic_category() && error.category() != std::system_category()) return false;
  return error.value() == ENOSPC || error.value() == EDQUOT;
}

bool isOutOfSpace(const base::files::FileError& error) { return error.isNoSpace(); }

std::string suggestedFolderName(const marlowgate::Timestamp& startedAt, const std::string& title) {
  return TranscriptFile::base(startedAt, title);
}

}  // namespace tallowmere::TranscriptExporter
