// The one sync line the account views show, from the record loop and the recording-file loop.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/Sync/SyncSetup.hpp"

namespace tallowmere {
namespace {

// The two up-to-date statuses lie one hour apart so that a case can tell which loop's status was
// shown: with equal times, the case where both loops are done would pass whichever one was picked.
const SyncStatus bothLoopsUpToDate{
    SyncStatus::UpToDate{std::chrono::system_clock::time_point{} + std::chrono::hours(1)}};
const SyncStatus bothLoopsLater{SyncStatus::UpToDate{std::chrono::system_clock::time_point{} + std::chrono::hours(2)}};
const SyncStatus bothLoopsWaiting{SyncStatus::Waiting{}};
const SyncStatus bothLoopsService{SyncStatus::WaitingForService{}};
const SyncStatus bothLoopsSyncing{SyncStatus::Syncing{2, 6}};
const SyncStatus bothLoopsSending{SyncStatus::SendingRecordings{2, 1000}};
const SyncStatus bothLoopsFull{SyncStatus::StorageFull{}};

// Keeps each status the setup reports, in order. The callback holds this object's address, so each
// case builds its own instance and uses it in place; a copy would still append to the first one's
// list.
struct BothLoops {
  SyncSetup setup;
  std::vector<SyncStatus> shown;
  BothLoops() {
    setup.status = [this](const SyncStatus& status) { shown.push_back(status); };
  }
};

TEST(SyncStatusOfBothLoopsTest, FilesThatAreAllSentNeverHideRecordsThatAreNot) {
  struct Case {
    const char* name;
    std::optional<SyncStatus> records;  // the record loop's last word; none yet
    SyncStatus recordings;              // what the file loop says now
    SyncStatus shown;
  };
  // The table's rule: a record status other than up to date wins over whatever the files say,
  // while up to date or no word at all lets the file loop's status through.
  const Case cases[] = {
      {"records waiting, files up to date", bothLoopsWaiting, bothLoopsLater, bothLoopsWaiting},
      {"records waiting, files sending", bothLoopsWaiting, bothLoopsSending, bothLoopsWaiting},
      {"records syncing, files up to date", bothLoopsSyncing, bothLoopsLater, bothLoopsSyncing},
      {"records waiting for the service", bothLoopsService, bothLoopsLater, bothLoopsService},
      {"records refused for the storage quota, files up to date", bothLoopsFull, bothLoopsLater, bothLoopsFull},
      {"records up to date, files sending", bothLoopsUpToDate, bothLoopsSending, bothLoopsSending},
      {"records up to date, files done later", bothLoopsUpToDate, bothLoopsLater, bothLoopsLater},
      {"no word from records yet", std::nullopt, bothLoopsSending, bothLoopsSending},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    BothLoops loops;
    // With no word yet the holder is left untouched, so that case runs against the state a new
    // setup starts in.
    if (each.records) loops.setup.recordsShown->set(*each.records);
    loops.setup.showRecordings(each.recordings);
    // Comparing the whole list also demands exactly one report: setting the holder above must
    // report nothing by itself, and showing must not report twice.
    EXPECT_EQ(loops.shown, std::vector<SyncStatus>{each.shown});
  }
}

TEST(SyncStatusOfBothLoopsTest, RecordsUpToDateGiveWayToFilesStillOnTheirWay) {
  struct Case {
    const char* name;
    std::optional<SyncStatus> sending;  // the file loop's work under way
    SyncStatus records;
    SyncStatus shown;
  };
  const Case cases[] = {
      {"nothing sending", std::nullopt, bothLoopsUpToDate, bothLoopsUpToDate},
      {"files sending", bothLoopsSending, bothLoopsUpToDate, bothLoopsSending},
      {"files waiting for the service", bothLoopsService, bothLoopsUpToDate, bothLoopsService},
      {"records waiting while files send", bothLoopsSending, bothLoopsWaiting, bothLoopsWaiting},
      {"records syncing while files send", bothLoopsSending, bothLoopsSyncing, bothLoopsSyncing},
      {"records refused for the storage quota while files send", bothLoopsSending, bothLoopsFull, bothLoopsFull},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    BothLoops loops;
    // Set before the records report, because showRecords weighs its status against what is held
    // here at that moment.
    loops.setup.recordingsSending->set(each.sending);
    loops.setup.showRecords(each.records);
    EXPECT_EQ(loops.shown, std::vector<SyncStatus>{each.shown});
    // What is remembered is the record loop's own word, not the line shown. With files sending,
    // the line shows the sending status while recordsShown holds up to date; keeping the shown
    // line instead would make a later showRecordings judge the records by the files' status.
    EXPECT_EQ(loops.setup.recordsShown->get(), each.records);
  }
}

}  // namespace
}  // namespace tallowmere
