/*
 * Keeps stored reports as one JSON file each, with the folder itself as the record of what is
 * waiting: no list is held in memory, so reading and counting go through the files again. Adding
 * writes first and then trims by age. The public methods that touch the disk or the dropped count
 * take the lock first, and that count starts at zero with each instance.
 */
#include "core/Diagnostics/CrashReportStore.hpp"

#include <algorithm>
#include <string>
#include <system_error>

#include "base/Text.hpp"
#include "packages/formats/FileKind.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {

namespace {

// Ties in time are settled by id, so the order, and with it the choice of reports to delete, does
// not depend on how the folder happens to be listed.
bool crashStoreOlder(const CrashReport& a, const CrashReport& b) {
  if (a.occurredAt.millisecondsSince1970 != b.occurredAt.millisecondsSince1970)
    return a.occurredAt.millisecondsSince1970 < b.occurredAt.millisecondsSince1970;
  return a.reportID.text() < b.reportID.text();
}

}  // namespace

CrashReportStore::CrashReportStore(const std::filesystem::path& dataFolder, const base::UUID& userID)
    : folder_(dataFolder / folderName), userID_(userID) {}

std::filesystem::path CrashReportStore::fileFor(const base::UUID& reportID) const {
  return folder_ / (base::lowerCased(reportID.text()) + ".json");
}

int CrashReportStore::add(const std::vector<CrashReport>& reports) {
  if (reports.empty()) return 0;
  std::lock_guard guard(lock_);
  std::error_code ignored;
  std::filesystem::create_directories(folder_, ignored);
  for (const CrashReport& report : reports)
    (void)marlowgate::VersionedFile::write(KeptCrashReport{report}, fileFor(report.reportID),
                                           CrashReport::documentKind(), userID_);
  // Read back after writing, so the limit applies to what is really on disk. With 18 readable
  // reports stored and 5 more written, 23 are read, excess is 3, and the three at the front, the
  // oldest, are deleted.
  std::vector<CrashReport> stored = readLocked();
  int excess = std::max(0, static_cast<int>(stored.size()) - most);
  for (int i = 0; i < excess; ++i) std::filesystem::remove(fileFor(stored[i].reportID), ignored);
  dropped_ += excess;
  return excess;
}

// The caller must already hold the lock. It is not recursive, so calling waiting() or count() from
// add() instead of this would deadlock.
std::vector<CrashReport> CrashReportStore::readLocked() {
  std::vector<CrashReport> reports;
  std::error_code error;
  std::filesystem::directory_iterator listing(folder_, error);
  if (error) return reports;
  for (const auto& entry : listing) {
    const auto& path = entry.path();
    if (!path.filename().string().ends_with(".json")) continue;
    auto loaded = marlowgate::VersionedFile::read(path, CrashReport::documentKind());
    if (loaded) {
      reports.push_back(std::move(loaded->record.report));
    } else if (loaded.error().failure != marlowgate::FormatFailure::newerVersion) {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
  }
  std::sort(reports.begin(), reports.end(), crashStoreOlder);
  return reports;
}

std::vector<CrashReport> CrashReportStore::waiting() {
  std::lock_guard guard(lock_);
  return readLocked();
}

int CrashReportStore::count() {
  std::lock_guard guard(lock_);
  return static_cast<int>(readLocked().size());
}

void CrashReportStore::remove(const base::UUID& reportID) {
  std::lock_guard guard(lock_);
  std::error_code ignored;
  std::filesystem::remove(fileFor(reportID), ignored);
}

void CrashReportStore::drop(const base::UUID& reportID) {
  std::lock_guard guard(lock_);
  std::error_code ignored;
  std::filesystem::remove(fileFor(reportID), ignored);
  ++dropped_;
}

// Takes the whole folder, files of a newer format included; the next add() creates it again. The
// dropped count stays as it is.
void CrashReportStore::removeAll() {
  std::lock_guard guard(lock_);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

int CrashReportStore::droppedSinceLaunch() {
  std::lock_guard guard(lock_);
  return dropped_;
}

}  // namespace tallowmere
