#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <vector>

namespace tallowmere::service {

// What `tallowmere-service backup DIR` copied: the rows, the bodies they name (how many were in
// the database's snapshot with the rows, how many files were hard links, the rest copies) and the
// folder's own files (service.json, the certificate and key, the secrets' files that service.json
// names inside the folder).
struct ServiceBackupDone {
  std::size_t rows = 0;
  std::size_t bodies = 0;
  std::size_t inDatabase = 0;
  std::size_t linked = 0;
  std::vector<std::filesystem::path> files;
  bool operator==(const ServiceBackupDone&) const = default;
};

// Copies the SQLite data folder `folder` into `target` (made, or empty already; made private,
// 0700) while the service keeps running on it: the database first, as one snapshot taken with
// `VACUUM INTO` (the small bodies with it), then every body file the copied rows name (a body is
// never removed while its service runs, so each is there), then the folder's own files, every
// file private (0600) and synced. It reads the data folder only: it takes no lock there and
// writes nothing there (SQLite itself leaves its empty "-wal" and "-shm" beside a database no
// service has open). A start on `target` serves everything committed before the snapshot. The
// failure says why (a store in PostgreSQL is backed up with pg_dump: docs/service.md).
std::expected<ServiceBackupDone, std::string> backUpServiceFolder(const std::filesystem::path& folder,
                                                                  const std::filesystem::path& target);

}  // namespace tallowmere::service
