#pragma once

#include <vector>

#include "core/People/PeopleFileWork.hpp"
#include "core/People/PeopleRecordFiles.hpp"

namespace tallowmere {

class AppModel;

// The record files of people acts as the application keeps them: the named transcript through
// the transcript store, the details through the details store, each write handed to the record
// store and each failure logged ("transcript.write_failed", "storage.store_write_failed").
// File-writer queue only.
class AppPeopleFiles final : public PeopleRecordFiles {
 public:
  explicit AppPeopleFiles(AppModel& app) : app_(app) {}

  std::optional<Transcript> readTranscript(const Path& folder) override;
  std::optional<RecordingDetails> readDetails(const Path& folder) override;
  bool writeTranscript(const Transcript& transcript, const Path& folder) override;
  bool writeDetails(const RecordingDetails& details, const Path& folder) override;
  RecordingStore::FolderAccessHold holdAccess(const Path& folder) override;

 private:
  AppModel& app_;
};

// Where the acts' journal lies: "People Acts" in the data folder.
std::filesystem::path peopleActsFolder(const AppModel& app);

// At launch, before the first scan reconciles the store: finishes the people acts, undos and
// put-backs a crash left half done, on the file writer, and waits for it. Answers what was done.
std::vector<PeopleFileWork::Finished> finishPeopleActs(AppModel& app);

}  // namespace tallowmere
