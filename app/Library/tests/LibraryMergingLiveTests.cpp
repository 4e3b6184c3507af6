// Merging records in the library window over the running program: the window keeps answering
// while the store takes the merged record in, and lists and opens it once the store has it.
#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QMetaObject>
#include <QTest>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/Library/RecordsListModel.hpp"
#include "app/Library/RecordsListView.hpp"
#include "app/Library/tests/LibraryWindowParts.hpp"
#include "app/Library/tests/LiveLibraryWindowFixture.hpp"
#include "core/App/tests/AppProbes.hpp"
#include "core/App/tests/ReconcileHold.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Merge/tests/MergeFixtures.hpp"

namespace tallowmere::app::testing {
namespace {

namespace fs = std::filesystem;

// Two transcribed records with their audio in the recordings folder, besides the fixture's two.
class LibraryMergingLiveTest : public LiveLibraryWindowTest {
 protected:
  void SetUp() override {
    LiveLibraryWindowTest::SetUp();
    const auto& environment = model->environment();
    for (const auto& [start, title] : {std::pair{0.0, "Standup"}, std::pair{600.0, "Review"}}) {
      auto d =
          mergetest::details(start, 60, {mergetest::track(RecordingDetails::Source::microphone, 8'000, 60)}, title);
      const auto folder = environment.recordingsFolder() / title;
      mergetest::makeRecord(folder, d, mergetest::ramp(1, 800));
      Transcript transcript;
      transcript.id = base::UUID::random();
      transcript.createdAt = transcript.updatedAt = d.startedAt;
      transcript.recordingID = d.id;
      transcript.resultID = base::UUID::random();
      transcript.run.startedAt = d.startedAt;
      transcript.run.completedAt = d.startedAt;
      ASSERT_TRUE(model->transcriptStore().write(transcript, folder, environment.identifiers.userID));
      sources.insert(d.id);
    }
    model->records().recordFilesChanged();
    pump();
  }

  bool listed(const base::UUID& id) const { return partsOf(*window).listModel().indexOf(id) >= 0; }
  std::set<base::UUID> highlighted() const {
    std::set<base::UUID> ids;
    for (const auto& index : partsOf(*window).list().selectionModel()->selectedIndexes())
      if (const auto* row = std::get_if<LibraryRow>(&partsOf(*window).listModel().entry(index.row()).value))
        ids.insert(row->id);
    return ids;
  }

  std::set<base::UUID> sources;
};

TEST_F(LibraryMergingLiveTest, TheWindowAnswersWhileTheStoreTakesInAMergeWithoutWaitingForIt) {
  ASSERT_TRUE(listed(*sources.begin()) && listed(*sources.rbegin()));
  ASSERT_FALSE(library->output().mergeRefusal(sources).has_value());

  ReconcileHold hold(probeOf(model->records()).reconciling(), std::chrono::seconds(30));
  library->output().mergeRecords(sources);
  ASSERT_TRUE(library->output().merging->has_value());
  const base::UUID merged = (*library->output().merging)->mergedID;
  drainUntil([&] {
    QCoreApplication::processEvents();
    return !library->output().merging->has_value();
  });

  // The merge is committed; an event the window is sent now is handled while the store is still
  // reconciling, as a click on the list would be.
  bool handled = false;
  QMetaObject::invokeMethod(
      window.get(), [&] { handled = true; }, Qt::QueuedConnection);
  QCoreApplication::processEvents();
  EXPECT_TRUE(handled);
  EXPECT_FALSE(hold.released()) << "the main thread waited for the store's reconciliation";
  window->refresh();
  QCoreApplication::processEvents();
  Helpers::writeScreenshot(window->grab().toImage(), "library-merge-committed-while-the-store-reconciles");
  hold.release();

  // Once the store settles, the merged record is listed in the sources' place, chosen and open.
  // A scan that began while the merge held its records is taken again, so this may take a turn more.
  drainUntil([&] {
    pump();
    return listed(merged);
  });
  EXPECT_FALSE(listed(*sources.begin()) || listed(*sources.rbegin()));
  EXPECT_EQ(library->openRecord().selectedRecords.get(), std::set<base::UUID>{merged});
  EXPECT_EQ(highlighted(), std::set<base::UUID>{merged});
  // The record view follows the store's change as the window takes it in.
  drainUntil([&] {
    QCoreApplication::processEvents();
    return library->open().has_value();
  });
  EXPECT_EQ(library->open()->id, merged);
  pump();
  Helpers::writeScreenshot(window->grab().toImage(), "library-merged-record-listed-and-open");
}

}  // namespace
}  // namespace tallowmere::app::testing
