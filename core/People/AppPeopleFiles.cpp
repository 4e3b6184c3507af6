/*
 * Reads and writes the files that people acts change, and completes at launch the acts still
 * pending in the journal. Each write goes to disk first and is reported to the record store only
 * if it succeeded. The launch step builds the same file access and journal that a running window
 * uses, then lets `PeopleFileWork` do the remaining work under folder holds.
 */
#include "core/People/AppPeopleFiles.hpp"

#include "core/App/AppModel.hpp"
#include "core/App/AppRecords.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/People/PeopleActJournal.hpp"
#include "core/People/PeopleHolds.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

std::optional<Transcript> AppPeopleFiles::readTranscript(const Path& folder) {
  return app_.transcriptStore().read(folder);
}

std::optional<RecordingDetails> AppPeopleFiles::readDetails(const Path& folder) { return DetailsStore::read(folder); }

bool AppPeopleFiles::writeTranscript(const Transcript& transcript, const Path& folder) {
  // On failure the method returns before the record store is told, so the store never takes over a
  // transcript that was not written.
  if (!app_.transcriptStore().write(transcript, folder, app_.environment().identifiers.userID)) {
    app_.environment().log->error(LogCategories::transcript, ErrorCode::transcriptWriteFailed);
    return false;
  }
  app_.records().recordFileWritten({RecordFileApplier::FileChange::TranscriptFile{transcript, folder}},
                                   RecordStore::Edit::transcript);
  return true;
}

bool AppPeopleFiles::writeDetails(const RecordingDetails& details, const Path& folder) {
  if (!DetailsStore::write(details, folder, app_.environment().identifiers.userID)) {
    app_.environment().log->error(LogCategories::storage, ErrorCode::storageStoreWriteFailed);
    return false;
  }
  // Reported as an edit of the attendees, unlike the transcript write above, which carries its own
  // edit kind.
  app_.records().recordFileWritten({RecordFileApplier::FileChange::Details{details, folder}},
                                   RecordStore::Edit::attendees);
  return true;
}

RecordingStore::FolderAccessHold AppPeopleFiles::holdAccess(const Path& folder) {
  return app_.store().holdAccess(folder);
}

std::filesystem::path peopleActsFolder(const AppModel& app) { return app.environment().dataFolder / "People Acts"; }

std::vector<PeopleFileWork::Finished> finishPeopleActs(AppModel& app) {
  std::vector<PeopleFileWork::Finished> finished;
  // The closure captures locals by reference, which works because `sync` returns only after it has
  // run; `finished` is complete by then.
  app.records().fileWriter().sync([&] {
    AppPeopleFiles files(app);
    PeopleActJournal journal(peopleActsFolder(app));
    // Every noted folder is held while it is written, as during the act itself.
    std::vector<std::filesystem::path> folders;
    // A folder named by several notes or targets is listed once for each, with no merging here.
    for (const auto& note : journal.pending())
      for (const auto& lists : note.targets) folders.push_back(lists.folder);
    PeopleHolds holds;
    // Taken before the first write and kept until `finishPending` has returned, so no folder loses
    // its hold between two acts.
    holds.take(folders, files);
    finished =
        PeopleFileWork::finishPending(files, journal, Timestamp::inLocalZone(app.environment().clock->wallTime()));
    holds.endAll();
  });
  return finished;
}

}  // namespace tallowmere
