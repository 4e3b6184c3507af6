#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "base/UUID.hpp"
#include "core/Reports/ReportDraft.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

// The folders of problem-report drafts: "report-drafts/<client id>/" under the data folder, each
// holding "draft.json" and the report's files. No cache: every call goes to the disk. A plain
// value; copies are handed to the composer, the sender and the My Reports model, which use it from
// one thread at a time per draft (documents are replaced whole, so a reader never sees half a file).
class ReportDraftStore {
 public:
  using Path = std::filesystem::path;

  ReportDraftStore(const Path& dataFolder, const base::UUID& userID, std::shared_ptr<marlowgate::Log> log);

  const Path& folder() const { return folder_; }
  Path draftFolder(const base::UUID& clientID) const;
  Path audioFolder(const base::UUID& clientID) const;
  Path imagesFolder(const base::UUID& clientID) const;
  Path transcriptFolder(const base::UUID& clientID) const;
  Path descriptionFile(const base::UUID& clientID) const;
  Path diagnosticsFile(const base::UUID& clientID) const;
  // None for an image whose file name is not its own plain name (ReportDraft::isPlainImageFile).
  std::optional<Path> imageFile(const base::UUID& clientID, const ReportDraft::Image& image) const;

  // None when absent (silently) or unreadable (logged as "report.draft_unreadable").
  std::optional<ReportDraft> read(const base::UUID& clientID) const;
  // Whole-file replacement; false (logged) when it could not be written.
  bool write(const ReportDraft& draft) const;
  // The draft's folder with everything in it; failures are ignored.
  void remove(const base::UUID& clientID) const;
  // Every readable draft, oldest first by creation (the listing's order within one millisecond).
  std::vector<ReportDraft> all() const;

 private:
  Path folder_;
  base::UUID userID_;
  std::shared_ptr<marlowgate::Log> log_;
};

}  // namespace tallowmere
