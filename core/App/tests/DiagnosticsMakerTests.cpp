#include <optional>

#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/DiagnosticsMaker.hpp"
#include "core/App/tests/AppModelFixture.hpp"

namespace appmodeltest {
namespace {

// The file made while a recording runs, after an earlier one finished: the model's counters and
// the store's rows are in it, and the running recording is both in the scan and the live one.
TEST_F(AppModelTest, TheDiagnosticsMakerCopiesTheModelAndScansTheFoldersWithTheRunningRecording) {
  launch();
  acceptTerms();
  model->records().apply(model->store().scan(std::nullopt, false, ScanTrigger::launch));
  start();
  record(1.0);
  model->recording().finishRecording();
  model->records().waitForStore();
  model->records().countSpeakerReset();
  model->records().countExportWritten(true);
  start();
  record(2.0);
  const auto running = *model->recording().runningRecordingID();

  auto make = diagnosticsMaker(*model, {.onMainThread = nullptr, .whereMade = [](DiagnosticsBuilder::State& state) {
                                          state.stalls = 3;
                                          state.crashReports = DiagnosticsBuilder::CrashReportFacts{
                                              .sent = 0, .lastSentAt = std::nullopt, .waiting = 2, .dropped = 1};
                                        }});
  const std::optional<DiagnosticsFile> file = make();
  ASSERT_TRUE(file);
  ASSERT_EQ(file->recordings.size(), 2u);
  const auto& live = file->recordings[0];
  EXPECT_EQ(live.id, running);
  EXPECT_EQ(live.state, marlowgate::DiagnosticToken("recording"));
  ASSERT_TRUE(live.length);
  EXPECT_NEAR(live.length->value, 2.0, 0.05);
  EXPECT_EQ(file->recordings[1].state, marlowgate::DiagnosticToken("finished"));
  EXPECT_EQ(file->counts.recordingsRecording, 1);
  EXPECT_EQ(file->counts.recordingsFinished, 1);
  EXPECT_EQ(file->counts.speakerResets, 1);
  EXPECT_EQ(file->counts.exportsCompleted, 1);
  EXPECT_EQ(file->counts.recordingsIncluded, 1);
  EXPECT_EQ(file->counts.eventsQueued, static_cast<std::int64_t>(events->queued().size()));
  EXPECT_EQ(file->store.state, marlowgate::DiagnosticToken("ok"));
  EXPECT_GE(file->store.records, 1);
  EXPECT_GT(file->store.schemaVersion, 0);
  EXPECT_EQ(file->running.stalls, 3);
  EXPECT_EQ(file->crashReports.waiting, 2);
  EXPECT_EQ(file->crashReports.dropped, 1);
  EXPECT_EQ(file->setup.microphonePermission, marlowgate::DiagnosticToken("allowed"));
  EXPECT_EQ(file->userID, model->environment().identifiers.userID);

  model->recording().finishRecording();
  model->records().waitForStore();
  // Once the model is gone there is nothing to make a file from.
  auto later = diagnosticsMaker(*model);
  model.reset();
  main.drain();
  EXPECT_EQ(later(), std::nullopt);
}

}  // namespace
}  // namespace appmodeltest
