#include "platform/Updates/ArchiveUnpack.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace tallowmere::platform::ArchiveUnpack {
namespace {

namespace fs = std::filesystem;

struct UnpackReadDeleter {
  void operator()(struct archive* a) const { archive_read_free(a); }
};
struct UnpackWriteDeleter {
  void operator()(struct archive* a) const { archive_write_free(a); }
};

// No system follows more links than this in one lookup; a longer chain is a loop or a trick.
constexpr int unpackMostLinkHops = 40;

// The entry's own path, checked: relative, no "..", not empty; one spelling per place ("bin",
// "./bin/" and "bin/." are one folder), so that a repeated entry is seen as such.
std::optional<fs::path> unpackEntryPath(const char* name) {
  if (!name || !*name) return std::nullopt;
  fs::path path(name);
  if (path.is_absolute() || !staysInside(path)) return std::nullopt;
  fs::path normal;
  for (const auto& part : path.lexically_normal())
    if (!part.empty() && part != ".") normal /= part;
  if (normal.empty()) return std::nullopt;
  return normal;
}

// Whether the link at `link`, followed on through every link written so far (as the system would
// follow them once they are on disk), leads out of the folder or round in a loop. Each target is
// checked as text when it is read, but a chain of links that are each inside alone can climb out
// ("a/b" -> "..", then "up" -> "a/b/.."), so the walk happens over what was written.
bool unpackLinkLeadsOut(const std::map<fs::path, fs::path>& links, const fs::path& link) {
  std::vector<fs::path> at;  // the folders walked down, from the top of the unpacked tree
  for (const auto& part : link.parent_path()) at.push_back(part);
  std::deque<fs::path> left(links.at(link).begin(), links.at(link).end());
  int hops = 0;
  while (!left.empty()) {
    const auto part = left.front();
    left.pop_front();
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (at.empty()) return true;
      at.pop_back();
      continue;
    }
    at.push_back(part);
    fs::path reached;
    for (const auto& each : at) reached /= each;
    auto through = links.find(reached);
    if (through == links.end()) continue;
    if (++hops > unpackMostLinkHops) return true;
    at.pop_back();
    left.insert(left.begin(), through->second.begin(), through->second.end());
  }
  return false;
}

bool unpackEntryAccepted(struct archive_entry* entry, const fs::path& relative) {
  switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
      return archive_entry_hardlink(entry) == nullptr;
    case AE_IFDIR:
      return true;
    case AE_IFLNK: {
      const char* target = archive_entry_symlink(entry);
      if (!target || !*target) return false;
      const fs::path link(target);
      return !link.is_absolute() && staysInside(relative.parent_path() / link);
    }
    default:
      return false;  // devices, pipes, sockets
  }
}

int unpackCopyData(struct archive* from, struct archive* to) {
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  for (;;) {
    const int read = archive_read_data_block(from, &block, &size, &offset);
    if (read == ARCHIVE_EOF) return ARCHIVE_OK;
    if (read != ARCHIVE_OK) return read;
    if (archive_write_data_block(to, block, size, offset) != ARCHIVE_OK) return ARCHIVE_FATAL;
  }
}

}  // namespace

bool staysInside(const fs::path& relative) {
  int depth = 0;
  for (const auto& part : relative) {
    const auto text = part.native();
    if (text == "..") {
      if (--depth < 0) return false;
    } else if (text == "/") {
      return false;
    } else if (!text.empty() && text != ".") {
      ++depth;
    }
  }
  return true;
}

std::expected<void, Failure> unpack(const fs::path& archivePath, const fs::path& into) {
  std::unique_ptr<struct archive, UnpackReadDeleter> reader(archive_read_new());
  std::unique_ptr<struct archive, UnpackWriteDeleter> writer(archive_write_disk_new());
  if (!reader || !writer) return std::unexpected(Failure::notWritten);
  archive_read_support_filter_all(reader.get());
  archive_read_support_format_tar(reader.get());
  archive_read_support_format_zip(reader.get());
  // Each entry's own path is checked above and then written under `into` (an absolute path, so
  // libarchive's own refusal of absolute paths cannot be asked for); it still refuses ".." and
  // writing through a link.
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                   ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                   ARCHIVE_EXTRACT_NO_OVERWRITE);
  if (archive_read_open_filename(reader.get(), archivePath.c_str(), 1 << 16) != ARCHIVE_OK)
    return std::unexpected(Failure::unreadable);
  std::set<fs::path> written;
  std::map<fs::path, fs::path> links;
  for (;;) {
    struct archive_entry* entry = nullptr;
    const int next = archive_read_next_header(reader.get(), &entry);
    if (next == ARCHIVE_EOF) break;
    if (next != ARCHIVE_OK) return std::unexpected(Failure::unreadable);
    const auto relative = unpackEntryPath(archive_entry_pathname(entry));
    if (!relative || !unpackEntryAccepted(entry, *relative)) return std::unexpected(Failure::refusedEntry);
    // A second entry at one place would replace or reshape what the first one wrote.
    if (!written.insert(*relative).second) return std::unexpected(Failure::refusedEntry);
    if (archive_entry_filetype(entry) == AE_IFLNK) {
      links.emplace(*relative, fs::path(archive_entry_symlink(entry)));
      if (unpackLinkLeadsOut(links, *relative)) return std::unexpected(Failure::refusedEntry);
    }
    const auto target = into / *relative;
    archive_entry_set_pathname(entry, target.c_str());
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
    if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) return std::unexpected(Failure::notWritten);
    if (archive_entry_size(entry) > 0 && unpackCopyData(reader.get(), writer.get()) != ARCHIVE_OK)
      return std::unexpected(Failure::notWritten);
    if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) return std::unexpected(Failure::notWritten);
  }
  if (archive_write_close(writer.get()) != ARCHIVE_OK) return std::unexpected(Failure::notWritten);
  // A later link can open a way out through an earlier one ("up" -> "here/..", then "here" -> "."):
  // every link is followed again over the whole tree.
  for (const auto& [link, target] : links)
    if (unpackLinkLeadsOut(links, link)) return std::unexpected(Failure::refusedEntry);
  return {};
}

}  // namespace tallowmere::platform::ArchiveUnpack
