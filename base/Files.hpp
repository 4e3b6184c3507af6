#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Bytes.hpp"

namespace base::files {

using Path = std::filesystem::path;

// Why a file operation failed: the system's error number, what was attempted, and where.
struct FileError {
  int code = 0;
  std::string operation;
  std::string path;

  std::string message() const;
  bool isNotFound() const;
  bool isNoSpace() const;
  bool operator==(const FileError&) const = default;
};

template <typename T>
using FileResult = std::expected<T, FileError>;

enum class Durability {
  ordinary,  // replaced atomically, but may be lost on power failure
  synced,    // data and the folder entry are flushed before the call returns
};

enum class Access {
  asBefore,   // a replaced file keeps its mode; a new one gets what the creation mask allows
  ownerOnly,  // readable and writable by the owner only, from the temporary file's making on
};

// Whole files are read only up to this size: every file read whole is a document of a few
// megabytes at most, and one far larger (or sparse) found under such a name must not take the
// program's memory. A larger file fails with EFBIG, unread.
inline constexpr std::size_t readLimit = std::size_t(1) << 30;

[[nodiscard]] FileResult<Bytes> readFile(const Path& path);
[[nodiscard]] FileResult<std::string> readText(const Path& path);

// Writes the whole content to a temporary file beside `path`, then renames it over `path`.
// On any failure the old file is untouched and the temporary file is removed.
[[nodiscard]] FileResult<void> writeAtomically(const Path& path, ByteView content,
                                               Durability durability = Durability::synced,
                                               Access access = Access::asBefore);
[[nodiscard]] FileResult<void> writeAtomically(const Path& path, std::string_view content,
                                               Durability durability = Durability::synced,
                                               Access access = Access::asBefore);

// The names in a folder, sorted, without "." and "..".
[[nodiscard]] FileResult<std::vector<std::string>> listFolder(const Path& folder);
[[nodiscard]] FileResult<void> makeFolders(const Path& folder);
// Replaces whatever is at `to`.
[[nodiscard]] FileResult<void> moveItem(const Path& from, const Path& to);
// Fails with EEXIST when `to` exists, without a window in which it could be replaced.
[[nodiscard]] FileResult<void> moveWithoutReplacing(const Path& from, const Path& to);
// Removes a file or a whole folder; a missing item counts as removed.
[[nodiscard]] FileResult<void> removeItem(const Path& path);
bool exists(const Path& path);

}  // namespace base::files
