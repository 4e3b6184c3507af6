// Taking this computer's version of a record back from the copy sync kept when another
// computer's newer edit replaced it: the version becomes the record's again as a new edit, and the
// one it replaces is kept aside, so neither is lost.
#include <gtest/gtest.h>

#include "base/Files.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Library/ConflictCopies.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Library/tests/LibraryFixture.hpp"
#include "core/Localization/tests/ShippedStrings.hpp"
#include "core/Transcript/Transcript.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere::library {
namespace {

// Stands for the other computer in the names of kept copies; it has to differ from the fixture's
// own device ID, which here() returns.
constexpr const char* takeBackOtherDevice = "ffeeddcc-0000-4000-8000-000000000002";

// Sets the scene after the other computer has won: the folder, the store's row and the open record
// all hold "Their title", stamped 12:00:00. The tests then put losing versions beside it and try
// to take them back.
class LibraryTakeBack : public LibraryTest {
 protected:
  // The files are written before the snapshot is published and the record selected, so that the
  // record opens on a complete folder. A failed ASSERT here makes GoogleTest skip the test body.
  void SetUp() override {
    LibraryTest::SetUp();
    make();
    std::filesystem::create_directories(folder());
    details_.id = id(1);
    details_.title = "Their title";
    details_.startedAt = at("2025-03-04T09:05:00.000+01:00");
    details_.updatedAt = at("2025-03-04T12:00:00.000+01:00");
    details_.length = Seconds(60);
    ASSERT_TRUE(DetailsStore::write(details_, folder(), app->env.identifiers.userID));
    transcript_.id = base::UUID::random();
    transcript_.recordingID = id(1);
    // Details, transcript and the row's two stamps share one time, so folder and store agree at
    // the start.
    transcript_.updatedAt = details_.updatedAt;
    transcript_.voices = {};
    ASSERT_TRUE(app->writeTranscript(transcript_, folder()));
    RecordStoreSnapshot s;
    RecordRow row;
    row.id = id(1);
    row.title = "Their title";
    row.folderPath = folder().string();
    row.startedAt = details_.startedAt;
    row.length = 60;
    row.state = RecordRow::State::named;
    row.detailsUpdatedAt = details_.updatedAt;
    row.transcriptUpdatedAt = details_.updatedAt;
    s.records.push_back(row);
    app->publish(s);
    model->openRecord().select(id(1), OpenSource::list);
    main.drain();
  }

  std::filesystem::path folder() const { return root / "Recordings" / "Record 1"; }
  std::string here() const { return app->env.identifiers.deviceID.text(); }
  // A copy of a version of the details, named for the computer whose version lost.
  std::string keepDetails(const std::string& device, const std::string& title) {
    // Starts from details_ so that the copy keeps the record's ID and differs just in title and
    // time. Its stamp of 11:59:40 is 20 seconds older than the current version. The time in the
    // file name is the current version's: 11:00:00 UTC is 12:00:00 at +01:00.
    auto kept = details_;
    kept.title = title;
    kept.updatedAt = at("2025-03-04T11:59:40.000+01:00");
    const auto name = "details.conflict-" + device + "-20250304T110000Z.json";
    // EXPECT and not ASSERT, since ASSERT returns without a value and this method returns the
    // name.
    EXPECT_TRUE(marlowgate::VersionedFile::write(kept, folder() / name, FileKinds::recordingDetails(),
                                                 app->env.identifiers.userID));
    return name;
  }
  // Asks the model afresh on each call and hands back a copy of the entry, which can still be used
  // after its file is removed.
  std::optional<ConflictCopy> copyNamed(const std::string& name) {
    for (const auto& copy : model->openRecord().conflictCopies())
      if (copy.fileName == name) return copy;
    return std::nullopt;
  }

  RecordingDetails details_;
  Transcript transcript_;
};

// Follows one taking back through the places it must reach: the file, the store, the open record
// and the list of copies.
TEST_F(LibraryTakeBack, ThisComputersTitleComesBackAsANewEditAndTheOtherVersionIsKeptAside) {
  const auto mine = keepDetails(here(), "My title");
  const auto copy = copyNamed(mine);
  ASSERT_TRUE(copy && copy->thisComputersEdit);
  // Counted beforehand, so that whatever SetUp handed over does not matter and exactly one more is
  // expected.
  const auto written = app->handed.size();

  ASSERT_TRUE(model->openRecord().takeBack(*copy));
  const auto now = DetailsStore::read(folder());
  ASSERT_TRUE(now);
  EXPECT_EQ(now->title, "My title");
  // Compared with the replaced version's time, as the copy's own 11:59:40 would lose again.
  EXPECT_GT(now->updatedAt.millisecondsSince1970, details_.updatedAt.millisecondsSince1970)
      << "stamped as a new edit, so it wins on the other computers too";
  ASSERT_EQ(app->handed.size(), written + 1) << "the store is told";
  EXPECT_EQ(app->handed.back().first.title, "My title");
  EXPECT_EQ(model->open()->title, "My title");

  // The taken copy is gone; the other computer's version is kept, and the history says so.
  const auto copies = model->openRecord().conflictCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_FALSE(copies[0].thisComputersEdit);
  EXPECT_TRUE(copies[0].replacedByTakingBack);
  const auto theirs = marlowgate::VersionedFile::read(folder() / copies[0].fileName, FileKinds::recordingDetails());
  ASSERT_TRUE(theirs);
  EXPECT_EQ(theirs->record.title, "Their title");
  EXPECT_EQ(ConflictCopies::historyLine(L10n::shippedEnglish(), copies[0]),
            "You took this computer’s title and details back. The other computer’s version they replaced is kept in "
            "the record’s folder.");
}

// Covers the refusals. Each must return false and leave the details on disk as they were.
TEST_F(LibraryTakeBack, OnlyThisComputersOwnVersionThatIsThereIsTakenBack) {
  const auto theirs = keepDetails(takeBackOtherDevice, "Older title of theirs");
  const auto mine = keepDetails(here(), "My title");
  const auto otherCopy = copyNamed(theirs);
  auto gone = copyNamed(mine);
  ASSERT_TRUE(otherCopy && gone);
  // Removed after copyNamed() has found it, so the entry describes a file that has since gone.
  std::filesystem::remove(folder() / mine);
  // The flag now claims this computer, but the file name still carries the other device's ID. A
  // refusal therefore has to rest on the name and not on the flag passed in.
  auto forged = *otherCopy;
  forged.thisComputersEdit = true;
  struct Case {
    const char* name;
    ConflictCopy copy;
  };
  const Case cases[] = {
      {"another computer's version", *otherCopy},
      {"a copy said to be this computer's that is not named so", forged},
      {"a copy no longer in the folder", *gone},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(model->openRecord().takeBack(c.copy)) << c.name;
    EXPECT_EQ(DetailsStore::read(folder())->title, "Their title") << c.name;
  }
}

// The same path for the transcript, which has its own file and its own way of telling the store.
TEST_F(LibraryTakeBack, ThisComputersTranscriptComesBackAndTheirsIsKeptAside) {
  auto kept = transcript_;
  kept.updatedAt = at("2025-03-04T11:59:40.000+01:00");
  // The model's name marks this version, so that it can be recognised in the file and in what the
  // store is told.
  kept.run.model = "my model";
  const auto name = "record-transcript.conflict-" + here() + "-20250304T110000Z.json";
  ASSERT_TRUE(
      marlowgate::VersionedFile::write(kept, folder() / name, FileKinds::transcript(), app->env.identifiers.userID));
  const auto copy = copyNamed(name);
  ASSERT_TRUE(copy);
  ASSERT_TRUE(model->openRecord().takeBack(*copy));
  const auto now = marlowgate::VersionedFile::read(folder() / "record-transcript.json", FileKinds::transcript());
  ASSERT_TRUE(now);
  EXPECT_EQ(now->record.run.model, "my model");
  EXPECT_GT(now->record.updatedAt.millisecondsSince1970, transcript_.updatedAt.millisecondsSince1970);
  ASSERT_FALSE(app->storeTold.empty());
  EXPECT_EQ(app->storeTold.back().transcript.run.model, "my model");
  const auto copies = model->openRecord().conflictCopies();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(copies[0].replacedByTakingBack);
  EXPECT_EQ(copies[0].document, ConflictCopy::Document::transcript);
}

}  // namespace
}  // namespace tallowmere::library
