/*
 * Checks which file the media part gives for the screen and camera movies of the open record:
 * none, the one in the record's folder, or a downloaded copy. Each case rebuilds the folder, the
 * file rows and the map of downloads, opens a record with matching details and then asks for both
 * files. A row exists only for a movie made on another computer, and a movie made here is found by
 * its file alone.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/Library/LibraryMedia.hpp"
#include "core/Library/tests/LibraryFixture.hpp"

namespace tallowmere::library {
namespace {

const base::UUID recordID = base::UUID::nameBased(base::UUID{}, "record with movies");

TEST_F(LibraryTest, FindsTheOpenRecordsMoviesWhileTheyAreKept) {
  enum class Found { none, inFolder, copy };
  struct Case {
    const char* name;
    bool recorded;
    bool removed;
    std::optional<RecordingFileState> madeElsewhere;  // the movie's row when another computer made it
    Found found;
  };
  const Case cases[] = {
      {"no movie was recorded", false, false, std::nullopt, Found::none},
      {"a movie recorded here", true, false, std::nullopt, Found::inFolder},
      {"a removed movie, although its file is still there", true, true, std::nullopt, Found::none},
      {"a movie of another computer still on the service", true, false, RecordingFileState::onService, Found::none},
      {"a movie of another computer downloaded", true, false, RecordingFileState::downloaded, Found::copy},
  };
  make();
  app->hasStore = true;
  const auto folder = root / "Recordings" / "Record";
  const auto copies = root / "Downloaded";
  std::filesystem::create_directories(copies);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The folder is emptied so that a movie written by an earlier case cannot be found by a later
    // one that expects none.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    app->fileRows.clear();
    app->downloaded.clear();
    // The version is raised after the rows are cleared and again after they are filled, so it
    // moves with both changes.
    ++app->fileRowsVersion;
    OpenRecord record;
    record.id = recordID;
    record.folder = folder;
    if (c.recorded) {
      record.screen = RecordingDetails::Screen{};
      record.camera = RecordingDetails::Camera{};
      // The files are still written to the folder below in this case, so the removal time alone
      // must make the answer none.
      if (c.removed) {
        record.screen->removedAt = *Timestamp::fromText("2025-03-04T10:00:00.000+01:00");
        record.camera->removedAt = record.screen->removedAt;
      }
    }
    // The record is opened before its files and rows exist, so the answers below have to take in
    // what arrived after the opening.
    model->setOpen(record);
    for (const auto& [kind, name] :
         {std::pair{SyncObjectKind::screen, "screen.mp4"}, std::pair{SyncObjectKind::camera, "camera.mp4"}}) {
      if (!c.madeElsewhere) std::ofstream(folder / name) << "movie";
      if (c.madeElsewhere) {
        RecordingFileRow row;
        // An id derived from the record and the file name differs between screen and camera, so
        // each finds its own entry in app->downloaded.
        row.id = base::UUID::nameBased(recordID, name);
        row.recordID = recordID;
        row.kind = kind;
        row.fileName = name;
        row.state = *c.madeElsewhere;
        app->fileRows.push_back(row);
        // A row still on the service gets neither a copy nor a file in the folder, so there is
        // nothing to play yet.
        if (row.state == RecordingFileState::downloaded) {
          std::ofstream(copies / name) << "movie";
          app->downloaded[row.id] = copies / name;
        }
      }
    }
    ++app->fileRowsVersion;
    auto expected = [&](const char* name) -> std::optional<std::filesystem::path> {
      switch (c.found) {
        case Found::none:
          return std::nullopt;
        case Found::inFolder:
          return folder / name;
        case Found::copy:
          return copies / name;
      }
      return std::nullopt;
    };
    EXPECT_EQ(model->media().screenFile(), expected("screen.mp4"));
    EXPECT_EQ(model->media().cameraFile(), expected("camera.mp4"));
  }
  model->setOpen(std::nullopt);
  EXPECT_EQ(model->media().screenFile(), std::nullopt) << "no record open";
}

}  // namespace
}  // namespace tallowmere::library
