/*
 * Builds gzip-compressed tar archives in memory with libarchive, so that a test can spell out
 * repeated paths, links leading out or device nodes without making them on the disk. A test lists
 * its entries, `tarArchive` writes them in that order, and `goodRelease` goes the same way for a
 * well-formed tree.
 */
#pragma once

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tallowmere::platform::testing {

// One entry of a test archive.
struct ArchiveEntry {
  std::string path;
  enum class Kind { file, folder, link, hardLink, device } kind = Kind::file;
  std::string contents;  // of a file; the target of a link
};

// A gzip-compressed tar archive with exactly the given entries, written as given (no checks).
inline std::string tarArchive(const std::vector<ArchiveEntry>& entries) {
  // The finished archive has to fit in these 1,048,576 bytes; `used` counts how many were filled.
  std::vector<char> buffer(1 << 20);
  size_t used = 0;
  archive* writer = archive_write_new();
  archive_write_set_format_pax_restricted(writer);
  archive_write_add_filter_gzip(writer);
  archive_write_open_memory(writer, buffer.data(), buffer.size(), &used);
  for (const auto& each : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, each.path.c_str());
    archive_entry_set_perm(entry, 04755);
    switch (each.kind) {
      case ArchiveEntry::Kind::file:
        archive_entry_set_filetype(entry, AE_IFREG);
        // The size belongs to the header, so it is set before the header is written and the
        // contents follow.
        archive_entry_set_size(entry, la_int64_t(each.contents.size()));
        break;
      case ArchiveEntry::Kind::folder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        break;
      case ArchiveEntry::Kind::link:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, each.contents.c_str());
        break;
      case ArchiveEntry::Kind::hardLink:
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, each.contents.c_str());
        break;
      case ArchiveEntry::Kind::device:
        archive_entry_set_filetype(entry, AE_IFCHR);
        archive_entry_set_rdev(entry, 0x0103);
        break;
    }
    archive_write_header(writer, entry);
    if (each.kind == ArchiveEntry::Kind::file) archive_write_data(writer, each.contents.data(), each.contents.size());
    archive_entry_free(entry);
  }
  // Closing writes out what the gzip filter still holds and the end of the archive, so `used` is
  // final only after it.
  archive_write_close(writer);
  archive_write_free(writer);
  return std::string(buffer.data(), used);
}

// A tree the updater accepts as a version.
inline std::string goodRelease(const std::string& marker) {
  // bin/strings and lib have no folder entries, so unpacking must create them; the link resolves
  // from lib to bin/tallowmere, inside the tree.
  return tarArchive({{"bin", ArchiveEntry::Kind::folder, ""},
                     {"bin/tallowmere", ArchiveEntry::Kind::file, "#!/bin/sh\necho " + marker + "\n"},
                     {"bin/strings/en.json", ArchiveEntry::Kind::file, "{}"},
                     {"lib/libnext.so", ArchiveEntry::Kind::link, "../bin/tallowmere"}});
}

}  // namespace tallowmere::platform::testing
