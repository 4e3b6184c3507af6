/*
 * Moves an item into a trash folder in two steps: an info file claims a free name, then the item
 * is moved to the same name under "files". If the second step fails the info file is removed
 * again, and a name already taken on either side leads to the next numbered one. Failures come
 * back as `FileError` values. The folder and the clock are set at construction, so both can be
 * replaced.
 */
#include "core/Recordings/SystemTrash.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "base/FileDescriptor.hpp"

namespace tallowmere {

namespace {

// The path as the trash info file writes it: percent-encoded, except the unreserved characters
// and "/".
std::string encodedPath(const std::string& path) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  // Read as unsigned, since a negative `char` would give a negative index into `digits` below.
  for (unsigned char c : path) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                 c == '.' || c == '~' || c == '/';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      // A space (0x20) becomes "%20"; "é" in UTF-8 is two bytes and becomes "%C3%A9".
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 0xF];
    }
  }
  return out;
}

std::string localDate(std::chrono::system_clock::time_point at) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  ::localtime_r(&seconds, &local);
  // The format yields 19 characters for a four-digit year, such as "2024-03-05T10:00:00", plus the
  // terminating null.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// The default `errno` is read at the call, so a caller relying on it must make no other call that
// could change it first.
base::files::FileError errorOf(const char* operation, const std::filesystem::path& path, int code = errno) {
  return base::files::FileError{code, operation, path.string()};
}

}  // namespace

SystemTrash::SystemTrash() : SystemTrash(homeTrash()) {}

SystemTrash::SystemTrash(std::optional<std::filesystem::path> trashFolder,
                         std::function<std::chrono::system_clock::time_point()> now)
    : folder_(std::move(trashFolder)), now_(now ? std::move(now) : [] { return std::chrono::system_clock::now(); }) {}

std::optional<std::filesystem::path> SystemTrash::homeTrash() {
  // An unset, empty or relative value is passed over; with neither variable usable there is no
  // trash folder and `trash` fails with ENOENT.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data == '/')
    return std::filesystem::path(data) / "Trash";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return std::filesystem::path(home) / ".local" / "share" / "Trash";
  return std::nullopt;
}

base::files::FileResult<void> SystemTrash::trash(const std::filesystem::path& item) {
  if (!folder_) return std::unexpected(errorOf("trash", item, ENOENT));
  auto absolute = std::filesystem::absolute(item).lexically_normal();
  // A path ending in "/" has an empty file name: "/a/b/" becomes "/a/b", so that "b" can serve as
  // the name.
  if (absolute.filename().empty()) absolute = absolute.parent_path();
  std::error_code error;
  // `symlink_status` does not follow links, so a link whose target is gone still counts as an
  // item.
  if (!std::filesystem::exists(std::filesystem::symlink_status(absolute, error)))
    return std::unexpected(errorOf("trash", absolute, ENOENT));
  auto files = *folder_ / "files";
  auto info = *folder_ / "info";
  if (auto made = base::files::makeFolders(files); !made) return std::unexpected(made.error());
  if (auto made = base::files::makeFolders(info); !made) return std::unexpected(made.error());

  // The info file is created exclusively first: it reserves the name against another program
  // trashing an item of the same name at the same moment.
  std::string stem = absolute.filename().string();
  for (int number = 1; number < 10000; ++number) {
    // For "a" the names tried are "a", "a 2", "a 3" and so on up to "a 9999".
    std::string name = number == 1 ? stem : stem + " " + std::to_string(number);
    auto infoFile = info / (name + ".trashinfo");
    base::FileDescriptor descriptor(::open(infoFile.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!descriptor.isOpen()) {
      if (errno == EEXIST) continue;
      return std::unexpected(errorOf("create", infoFile));
    }
    std::string text =
        "[Trash Info]\nPath=" + encodedPath(absolute.string()) + "\nDeletionDate=" + localDate(now_()) + "\n";
    auto written = base::writeAll(descriptor.get(), text);
    // Closing is checked as well, because a write error may be reported only then.
    if (written) written = descriptor.close();
    if (!written) {
      ::unlink(infoFile.c_str());
      // The number comes from the stored error, as `unlink` may have changed `errno`.
      return std::unexpected(errorOf("write", infoFile, written.error().number));
    }
    if (auto moved = base::files::moveWithoutReplacing(absolute, files / name); !moved) {
      ::unlink(infoFile.c_str());
      if (moved.error().code == EEXIST) continue;  // a stray item without info holds the name
      return std::unexpected(moved.error());
    }
    return {};
  }
  // Every one of the 9,999 names was taken.
  return std::unexpected(errorOf("trash", absolute, EEXIST));
}

}  // namespace tallowmere
