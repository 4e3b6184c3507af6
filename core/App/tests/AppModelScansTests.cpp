#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/App/AppLifecycle.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/App/tests/AppProbes.hpp"
#include "core/App/tests/ReconcileHold.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Recordings/ScanWorker.hpp"
#include "core/Store/RecordStore.hpp"
#include "packages/logging/Log.hpp"

namespace appmodeltest {
namespace {

class AppModelScansTest : public AppModelTest {
 protected:
  // The model over the data folder, not yet launched. No folder watch: the scans the test asks are
  // all there are.
  void makeModel() {
    auto env = environment();
    env.files.watchesRecordingFolders = false;
    events = env.events;
    events->removeAll();
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
  }
  // A library of one finished recording in a store, launched and reconciled; its record's id.
  base::UUID launchOnOneRecord() {
    makeModel();
    acceptTerms();
    model->lifecycle().appDidLaunch(false);
    start();
    const auto id = model->recording().session()->id();
    record(1.0);
    model->recording().finishRecording();
    model->records().waitForStore();
    main.drain();
    return id;
  }

  // The scans asked and taken since the last call, in order: each ask's line as it is logged, and
  // each scan by its trigger ("scanned trigger=request").
  std::vector<std::string> scansSince() {
    const auto& log = model->environment().log;
    log->flush();
    std::vector<std::string> lines;
    const auto recent = log->recentLines(5000);
    for (std::size_t i = seen_; i < recent.size(); ++i) {
      const auto& line = recent[i];
      if (line.code == "storage.scan_asked") lines.push_back(line.text());
      if (line.code != "storage.scanned") continue;
      const auto* trigger = line.values.at("trigger").string();
      lines.push_back("scanned trigger=" + (trigger ? *trigger : std::string("?")));
    }
    seen_ = recent.size();
    return lines;
  }
  // Every scan asked so far has been taken and delivered, and the main thread has taken it in.
  void settleScans() {
    model->scanner().waitUntilIdle();
    main.drain();
  }

 private:
  std::size_t seen_ = 0;
};

// A scan of a whole library is as large as the one the reconciliation under way holds: one asked
// meanwhile is not taken, whatever asked it, until the run is done; then one scan serves every ask,
// and waiting for the store waits for it too.
TEST_F(AppModelScansTest, ScansAskedWhileAReconciliationRunsAreOneScanTakenAfterIt) {
  const auto id = launchOnOneRecord();
  const auto folder = model->records().recordStore()->record(id)->folder();
  scansSince();

  ReconcileHold hold(probeOf(model->records()).reconciling(), std::chrono::seconds(30));
  model->lifecycle().volumesChanged();
  settleScans();  // taken at once; its reconciliation waits behind the hold
  EXPECT_EQ(scansSince(), (std::vector<std::string>{"storage.scan_asked after_run=false reason=volumes_changed",
                                                    "scanned trigger=request"}));

  // The record's folder goes while the run waits: only a scan taken after it can tell.
  std::filesystem::remove_all(folder);
  model->lifecycle().volumesChanged();
  model->records().recordFilesChanged();
  model->lifecycle().volumesChanged();
  settleScans();
  EXPECT_EQ(scansSince(), (std::vector<std::string>{"storage.scan_asked after_run=true reason=volumes_changed",
                                                    "storage.scan_asked after_run=true reason=files_changed",
                                                    "storage.scan_asked after_run=true reason=volumes_changed"}))
      << "no scan is taken, nor kept waiting, while the run is under way";

  hold.release();
  model->records().waitForStore();
  EXPECT_EQ(scansSince(), std::vector<std::string>{"scanned trigger=request"}) << "one scan for the three asks";
  const auto row = model->records().recordStore()->record(id);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->availability, RecordRow::Availability::missing) << "the store waited for the scan taken after the run";
}

// A launch's scan delivered while a scan's run still waits to start takes its place: that run never
// comes back, and the scans asked after the launch are taken at once all the same.
TEST_F(AppModelScansTest, ALaunchScanTakingAWaitingRunsPlaceLeavesLaterScansUnheld) {
  launchOnOneRecord();
  model.reset();
  main.drain();
  makeModel();
  scansSince();
  {
    ReconcileHold hold(probeOf(model->records()).reconciling(), std::chrono::seconds(30));
    model->lifecycle().volumesChanged();
    settleScans();  // its run waits behind the hold, not yet started
    model->lifecycle().appDidLaunch(false);
    settleScans();  // the launch's run takes the waiting one's place
    EXPECT_EQ(scansSince(), (std::vector<std::string>{"storage.scan_asked after_run=false reason=volumes_changed",
                                                      "scanned trigger=request", "scanned trigger=launch"}));
  }
  model->records().waitForStore();
  scansSince();

  model->lifecycle().volumesChanged();
  settleScans();
  EXPECT_EQ(scansSince(), (std::vector<std::string>{"storage.scan_asked after_run=false reason=volumes_changed",
                                                    "scanned trigger=request"}));
}

}  // namespace
}  // namespace appmodeltest
