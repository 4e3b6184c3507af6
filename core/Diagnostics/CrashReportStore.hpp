#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

#include "base/UUID.hpp"
#include "core/Diagnostics/CrashReport.hpp"

namespace tallowmere {

// The crash, hang and stall reports waiting to be sent: one "crash-report" document per report in
// "crash-reports/" of the data folder, named by the report id in lower case, never more than 20
// readable ones. One instance is shared by everything that adds, reads or sends reports; its one
// lock serialises every file operation, so it may be called from any thread. Nothing here fails:
// a report that cannot be written is lost, an unreadable file is deleted at the next reading, and
// a file of a newer format is left alone and never counted.
class CrashReportStore {
 public:
  static constexpr const char* folderName = "crash-reports";
  static constexpr int most = 20;

  CrashReportStore(const std::filesystem::path& dataFolder, const base::UUID& userID);
  CrashReportStore(const CrashReportStore&) = delete;
  CrashReportStore& operator=(const CrashReportStore&) = delete;

  // Stores the reports, then deletes the oldest beyond 20 (also ones just added); answers how many
  // the limit deleted.
  int add(const std::vector<CrashReport>& reports);
  // Oldest first: by moment in milliseconds, then by the id's upper-case text.
  std::vector<CrashReport> waiting();
  int count();
  void remove(const base::UUID& reportID);  // a sent report
  void drop(const base::UUID& reportID);    // a refused report: counted, whether or not it was there
  void removeAll();
  int droppedSinceLaunch();

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::vector<CrashReport> readLocked();
  std::filesystem::path fileFor(const base::UUID& reportID) const;

  const std::filesystem::path folder_;
  const base::UUID userID_;
  std::mutex lock_;
  int dropped_ = 0;
};

}  // namespace tallowmere
