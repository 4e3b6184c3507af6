/*
 * Maps a client id to a folder and reads, replaces, removes and lists the draft documents kept
 * there. The path methods only build paths; of the folders, write makes the draft's own. read and
 * write use the same file name and record kind, so a document written here is one that read looks
 * for, and all() goes through read for each folder it accepts. The object keeps no drafts in
 * memory, just the base folder, the user id and the log.
 */
#include "core/Reports/ReportDraftStore.hpp"

#include <algorithm>
#include <system_error>

#include "base/Files.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/formats/VersionedFile.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

ReportDraftStore::ReportDraftStore(const Path& dataFolder, const base::UUID& userID,
                                   std::shared_ptr<marlowgate::Log> log)
    : folder_(dataFolder / "report-drafts"), userID_(userID), log_(std::move(log)) {}

ReportDraftStore::Path ReportDraftStore::draftFolder(const base::UUID& clientID) const {
  return folder_ / clientID.text();
}
ReportDraftStore::Path ReportDraftStore::audioFolder(const base::UUID& clientID) const {
  return draftFolder(clientID) / "audio";
}
ReportDraftStore::Path ReportDraftStore::imagesFolder(const base::UUID& clientID) const {
  return draftFolder(clientID) / "images";
}
ReportDraftStore::Path ReportDraftStore::transcriptFolder(const base::UUID& clientID) const {
  return draftFolder(clientID) / "transcript";
}
ReportDraftStore::Path ReportDraftStore::descriptionFile(const base::UUID& clientID) const {
  return draftFolder(clientID) / "description.m4a";
}
ReportDraftStore::Path ReportDraftStore::diagnosticsFile(const base::UUID& clientID) const {
  return draftFolder(clientID) / "diagnostics.json";
}

std::optional<ReportDraftStore::Path> ReportDraftStore::imageFile(const base::UUID& clientID,
                                                                  const ReportDraft::Image& image) const {
  // The name comes from the draft document, so it is checked before it is joined: a name such as
  // "../x" would lead out of the images folder.
  if (!ReportDraft::isPlainImageFile(image)) return std::nullopt;
  return imagesFolder(clientID) / image.file;
}

std::optional<ReportDraft> ReportDraftStore::read(const base::UUID& clientID) const {
  auto loaded = marlowgate::VersionedFile::read(draftFolder(clientID) / "draft.json", ReportDraft::kind());
  if (loaded) return std::move(loaded->record);
  // A missing document is an ordinary answer, for instance after remove, so it is not logged. The
  // log may be null.
  if (loaded.error().failure != marlowgate::FormatFailure::notFound && log_)
    log_->error(LogCategories::reports, "report.draft_unreadable");
  return std::nullopt;
}

bool ReportDraftStore::write(const ReportDraft& draft) const {
  (void)base::files::makeFolders(draftFolder(draft.clientID));
  auto written =
      marlowgate::VersionedFile::write(draft, draftFolder(draft.clientID) / "draft.json", ReportDraft::kind(), userID_);
  if (written) return true;
  if (log_) log_->error(LogCategories::reports, "report.draft_unreadable");
  return false;
}

void ReportDraftStore::remove(const base::UUID& clientID) const {
  // The error_code overload reports failure without throwing, and removing a folder that is
  // already gone is no error.
  std::error_code ignored;
  std::filesystem::remove_all(draftFolder(clientID), ignored);
}

std::vector<ReportDraft> ReportDraftStore::all() const {
  auto names = base::files::listFolder(folder_);
  if (!names) return {};
  std::vector<ReportDraft> drafts;
  for (const auto& name : *names) {
    auto clientID = base::UUID::fromText(name);
    // Only the folder a draft would have been written to: its id's own upper-case text.
    if (!clientID || clientID->text() != name) continue;
    // An unreadable draft is left out and the listing goes on.
    if (auto draft = read(*clientID)) drafts.push_back(std::move(*draft));
  }
  std::ranges::stable_sort(drafts, {}, [](const ReportDraft& draft) { return draft.createdAt.millisecondsSince1970; });
  return drafts;
}

}  // namespace tallowmere
