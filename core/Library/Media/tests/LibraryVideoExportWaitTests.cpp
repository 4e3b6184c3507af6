/*
 * Checks that removing a video holds back while an export token is alive. A second thread owns the
 * end of the export: it waits, notes whether the file still exists, and only then lets the token
 * go, while the test thread sits in removeRecording.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryOutput.hpp"
#include "core/Library/Media/RecordedVideo.hpp"
#include "core/Library/Media/tests/LibraryMediaFixture.hpp"

namespace tallowmere::library {
namespace {

// While an export copies record files, a video is not deleted under it: the removal finishes
// only after the export did.
TEST_F(LibraryMediaTest, RemovingAVideoWaitsForARunningExport) {
  auto d = details();
  d.camera = RecordingDetails::Camera{};
  ASSERT_TRUE(DetailsStore::write(d, folder(1), app->env.identifiers.userID));
  auto s = app->snapshot;
  s.records[0].hasCameraVideo = true;
  app->publish(s);
  std::ofstream(folder(1) / "camera.mp4") << "camera";
  model->openRecord().select(id(1));
  ASSERT_EQ(model->media().removalOffer(RecordedVideo::camera, id(1)), ScreenRemovalOffer::available);

  auto running = std::make_optional<ExportActivity::Token>(model->output().exports);
  std::atomic<bool> stillThere{false};
  std::thread exportEnds([&] {
    // The pause gives removeRecording time to start; a removal that did not wait would have
    // deleted the file before the check below.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    stillThere = std::filesystem::exists(folder(1) / "camera.mp4");
    // Reset only after the check: from here on the removal is free to delete the file.
    running.reset();
  });
  EXPECT_TRUE(model->media().removeRecording(RecordedVideo::camera, id(1)));
  exportEnds.join();
  EXPECT_TRUE(stillThere) << "the file was deleted while the export ran";
  EXPECT_FALSE(std::filesystem::exists(folder(1) / "camera.mp4"));
  EXPECT_FALSE(model->output().exports->isRunning());
}

}  // namespace
}  // namespace tallowmere::library
