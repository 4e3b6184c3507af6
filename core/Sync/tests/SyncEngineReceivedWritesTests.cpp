/*
 * Drives the engine's step that puts a received document into a record folder, and checks what
 * lands on disk, in the store and in the pass outcome. The write tests build a row and a text, lay
 * down a local file where the case needs one, and call the step on the engine's queue. Its true or
 * false says whether the received version became the document; an error says that it stopped. A
 * version that loses may be kept beside the winner as a conflict copy. The expected copy names are
 * rebuilt from the fixture's clock, so that clock must not move between write and check.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/Formatting/RecordingFolderName.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/SyncFileWrites.hpp"
#include "core/Sync/tests/SyncEngineFixture.hpp"
#include "core/Sync/tests/SyncEngineProbe.hpp"

namespace tallowmere::synctest {
namespace {

class SyncEngineReceivedWritesTest : public SyncEngineFixture {
 protected:
  SyncResult<bool> writeReceived(const SyncObjectRow& row, std::string_view text, const std::filesystem::path& folder,
                                 bool keepingTheLocalBeside = false) {
    // The call goes through onQueue and its result comes back from there, so the files, the state
    // and outcome_ can be read directly afterwards.
    return engine_->onQueue([&] {
      return engine_->writeReceived(row, base::Bytes(text.begin(), text.end()), folder, keepingTheLocalBeside,
                                    outcome_);
    });
  }
  // Finds copies by the marker in the middle of their names, so a copy shows up here even when its
  // device, stamp or number is not the expected one.
  std::vector<std::string> conflictCopies(const std::filesystem::path& folder) {
    std::vector<std::string> copies;
    for (const auto& name : namesIn(folder))
      if (name.find(".conflict-") != std::string::npos) copies.push_back(name);
    return copies;
  }
  // The base name is that of details.json without its extension, and the stamp is the clock's
  // present moment. Number 1 adds no suffix.
  std::string copyName(const base::UUID& device, int number = 1) {
    return SyncFileWrites::conflictCopyName("details", device, clock_->now(), number);
  }

  // Shared by the writeReceived calls of a test, so a loop that checks counts per case resets it
  // first.
  SyncPassOutcome outcome_;
};

TEST_F(SyncEngineReceivedWritesTest, AReceivedDocumentWithoutALocalOneBecomesTheRecordsDocument) {
  // The test does not create this folder, so the step itself has to make it and its parents.
  const auto folder = root_ / "Recordings" / "new" / "record";
  const auto text = detailsText(1, 2000);
  auto row = detailsRow(1, momentText(2000));
  auto written = writeReceived(row, text, folder);
  ASSERT_TRUE(written);
  EXPECT_TRUE(*written);
  EXPECT_EQ(fileText(folder / "details.json"), text);
  EXPECT_TRUE(ownWrites_->contains((folder / "details.json").string()));
  // The state takes its moment and its revision, 7, from the row.
  EXPECT_EQ(store_->sync().syncObject(SyncObjectKind::details, syncID(1)),
            (SyncObjectState{SyncObjectKind::details, syncID(1), syncID(1), momentText(2000), 7, std::nullopt,
                             std::nullopt, false}));
  // The store knows the record at once, before any folder scan.
  auto record = store_->record(syncID(1));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->title, "Meeting 1");
  // A plain write with nothing to lose is no conflict, so the outcome stays as it was made.
  EXPECT_EQ(outcome_, SyncPassOutcome{});
}

// Each row lays down a local version, receives another, and checks which one ends up in
// details.json. The later moment wins. At the same moment the greater device id wins, and an equal
// id lets the received version in. A moment that cannot be read loses to one that can. A losing
// received version is kept as a copy, a losing local one only when the flag asks for it.
TEST_F(SyncEngineReceivedWritesTest, TheLaterVersionWinsAndTheOtherIsKeptBesideIt) {
  struct Case {
    const char* name;
    std::string localAt;
    std::string receivedAt;
    base::UUID sender;
    bool keepingTheLocalBeside;
    bool receivedWins;
    std::optional<base::UUID> keptFrom;  // whose version the conflict copy holds
  };
  // These two ids sort before and after the fixture's thisDevice, so at equal moments one sender
  // loses to it and the other wins.
  const auto earlierDevice = *base::UUID::fromText("00000000-0000-4000-8000-000000000001");
  const auto laterDevice = *base::UUID::fromText("ffffffff-0000-4000-8000-000000000001");
  // In the row with other offsets, 1'000'000 ms is the 1000 s of the local moment, written five
  // hours behind UTC. The texts differ but the moments tie, so the device id decides and the
  // earlier sender gives way.
  const Case cases[] = {
      {"received later", momentText(1000), momentText(2000), otherDevice, false, true, std::nullopt},
      {"received earlier", momentText(2000), momentText(1000), otherDevice, false, false, otherDevice},
      {"received later, local kept beside", momentText(1000), momentText(2000), otherDevice, true, true, thisDevice},
      {"received earlier, the flag changes nothing", momentText(2000), momentText(1000), otherDevice, true, false,
       otherDevice},
      {"same moment, the later device id sends", momentText(1000), momentText(1000), laterDevice, false, true,
       std::nullopt},
      {"same moment, the earlier device id sends", momentText(1000), momentText(1000), earlierDevice, false, false,
       earlierDevice},
      {"same moment, same device", momentText(1000), momentText(1000), thisDevice, false, true, std::nullopt},
      {"same moment at other offsets", momentText(1000), marlowgate::Timestamp{1'000'000, -18000}.text(), earlierDevice,
       false, false, earlierDevice},
      {"an unreadable received moment gives way", momentText(1000), "soon", laterDevice, false, false, laterDevice},
      {"an unreadable local moment gives way", "long ago", momentText(1000), earlierDevice, false, true, std::nullopt},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ++n;
    // Each case has its own folder and object number, so the copies and states of one do not show
    // up in the next, although store and engine are shared.
    const auto folder = root_ / "folders" / std::to_string(n);
    std::filesystem::create_directories(folder);
    // These fields are enough for the file to count as a synced document and not a foreign one.
    // That holds even with "long ago" as its moment: the file is then replaced without a copy,
    // while a foreign file gets one.
    const std::string local = R"({"kind": "recording-details", "formatVersion": 9, "updatedAt": ")" + c.localAt + "\"}";
    ASSERT_TRUE(base::files::writeAtomically(folder / "details.json", local));
    // The state begins at revision 3 and the row brings 7, so the check below shows that the
    // revision is taken even when the received version gives way.
    putState(SyncObjectKind::details, n, c.localAt, false, 3);
    auto row = detailsRow(n, c.receivedAt, "{}", c.sender);
    const std::string received = "received " + std::to_string(n);
    outcome_ = {};

    auto written = writeReceived(row, received, folder, c.keepingTheLocalBeside);
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, c.receivedWins);
    EXPECT_EQ(fileText(folder / "details.json"), c.receivedWins ? received : local);
    auto copies = conflictCopies(folder);
    EXPECT_EQ(copies.size(), c.keptFrom ? 1u : 0u);
    EXPECT_EQ(outcome_.conflictsKept, c.keptFrom ? 1 : 0);
    if (c.keptFrom && !copies.empty()) {
      // The copy is named after the device whose version it holds: the sender when the received
      // one lost, this device when the local one did.
      EXPECT_EQ(copies.front(), copyName(*c.keptFrom));
      EXPECT_EQ(fileText(folder / copies.front()), *c.keptFrom == thisDevice ? local : received);
    }
    auto state = store_->sync().syncObject(SyncObjectKind::details, syncID(n));
    ASSERT_TRUE(state);
    EXPECT_EQ(state->revision, 7);
    // A version that gives way leaves what was sent as it was.
    EXPECT_EQ(state->sentUpdatedAt, c.receivedWins ? c.receivedAt : c.localAt);
  }
  // Six of the ten rows name a version to keep, and the counter and the log run over all of them.
  EXPECT_EQ(probeOf(*engine_).counterValues().conflictsKept, 6);
  EXPECT_EQ(std::ranges::count(codes(), "sync.conflict_kept"), 6);
}

TEST_F(SyncEngineReceivedWritesTest, AForeignLocalFileIsAlwaysKeptBesideAndReplaced) {
  const auto folder = root_ / "foreign";
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(base::files::writeAtomically(folder / "details.json", std::string_view("my notes")));
  auto row = detailsRow(1, momentText(1));  // older than anything: the moments are not compared
  // The flag is left at false, yet the local text is kept: a foreign file gets its copy without
  // being asked for.
  ASSERT_TRUE(*writeReceived(row, "received", folder));
  EXPECT_EQ(fileText(folder / "details.json"), "received");
  EXPECT_EQ(conflictCopies(folder), std::vector<std::string>{copyName(thisDevice)});
  EXPECT_EQ(fileText(folder / copyName(thisDevice)), "my notes");
  EXPECT_EQ(outcome_.conflictsKept, 1);
}

TEST_F(SyncEngineReceivedWritesTest, AConflictCopyNeverReplacesAnother) {
  const auto folder = root_ / "copies";
  std::filesystem::create_directories(folder);
  // The local moment, 5000, is later than the 101, 102 and 103 received below, so each of those
  // gives way and must be kept.
  ASSERT_TRUE(base::files::writeAtomically(
      folder / "details.json",
      std::string_view(R"({"kind": "k", "formatVersion": 9, "updatedAt": ")" + momentText(5000) + "\"}")));
  // Sender and clock are the same for all three, so the plain copy name would be the same each
  // time. The second and third take the numbers 2 and 3 instead of overwriting.
  for (int i = 1; i <= 3; ++i)
    ASSERT_FALSE(*writeReceived(detailsRow(1, momentText(100 + i)), std::to_string(i), folder));
  EXPECT_EQ(fileText(folder / copyName(otherDevice)), "1");
  EXPECT_EQ(fileText(folder / copyName(otherDevice, 2)), "2");
  EXPECT_EQ(fileText(folder / copyName(otherDevice, 3)), "3");
  // The five characters cut off are ".json": the number goes between the stamp and the extension.
  auto first = copyName(otherDevice);
  EXPECT_EQ(copyName(otherDevice, 2), first.substr(0, first.size() - 5) + "-2.json");
}

TEST_F(SyncEngineReceivedWritesTest, ANewerFormatIsWrittenButNotBroughtIntoTheStore) {
  const auto folder = root_ / "newer";
  auto row = detailsRow(1, momentText(2000));
  // Only the row says that the format is newer; the text is the same kind the first test reads
  // back. The record is left out because of the version, not because decoding failed, and the
  // state's code tells why.
  row.formatVersion = 10;
  ASSERT_TRUE(*writeReceived(row, detailsText(1, 2000), folder));
  EXPECT_EQ(store_->sync().syncObject(SyncObjectKind::details, syncID(1))->lastCode, "format.newer_version");
  EXPECT_FALSE(store_->record(syncID(1)));
  EXPECT_EQ(codes(), std::vector<std::string>{"sync.newer_format"});

  // A document that does not read back is still the document; the store just learns nothing.
  auto plain = detailsRow(2, momentText(2000));
  ASSERT_TRUE(*writeReceived(plain, "not details", root_ / "plain"));
  EXPECT_EQ(fileText(root_ / "plain" / "details.json"), "not details");
  EXPECT_FALSE(store_->record(syncID(2)));
  EXPECT_EQ(store_->sync().syncObject(SyncObjectKind::details, syncID(2))->lastCode, std::nullopt);
}

TEST_F(SyncEngineReceivedWritesTest, NothingIsWrittenOverALocalDocumentThatCannotBeRead) {
  struct Case {
    const char* name;
    std::function<std::filesystem::path()> folder;
  };
  // Each folder is made by a function, so that its obstacle is put on disk inside the loop, under
  // its own trace.
  const Case cases[] = {
      {"a folder where the document belongs",
       [&] {
         // The path exists but is a directory, so it cannot be read as a document and must not be
         // taken for an absent one.
         std::filesystem::create_directories(root_ / "unreadable" / "details.json");
         return root_ / "unreadable";
       }},
      {"a file where the record folder belongs",
       [&] {
         EXPECT_TRUE(base::files::writeAtomically(root_ / "a file", std::string_view("x")));
         // The parent is a regular file, so no folder can be made beneath it.
         return root_ / "a file" / "record";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto folder = c.folder();
    auto written = writeReceived(detailsRow(1, momentText(2000)), "received", folder);
    ASSERT_FALSE(written);
    EXPECT_TRUE(isStop(written.error(), SyncStop::localUnreadable));
    EXPECT_TRUE(conflictCopies(folder.parent_path()).empty());
    // No state is left behind, so the row's revision does not pass for one already taken.
    EXPECT_FALSE(store_->sync().syncObject(SyncObjectKind::details, syncID(1)));
  }
}

TEST_F(SyncEngineReceivedWritesTest, ANewFolderIsNamedFromTheRecordsStartAndNeverTakesAnExistingName) {
  const auto start = std::int64_t{1'767'225'600};  // 2026-01-01 00:00:00 UTC, 01:00 at the details' offset
  const auto text = detailsText(1, 2000, start);
  const auto bytes = base::Bytes(text.begin(), text.end());
  auto first = engine_->onQueue([&] { return engine_->newFolder(bytes); });
  // The name follows the offset stored in the details, so the machine's own zone does not change
  // it.
  EXPECT_EQ(first, root_ / "Recordings" / "2026-01-01 010000");
  // The folder is put on disk so that the second call, with the same bytes, finds the name taken
  // and adds " 2".
  std::filesystem::create_directories(first);
  EXPECT_EQ(engine_->onQueue([&] { return engine_->newFolder(bytes); }), root_ / "Recordings" / "2026-01-01 010000 2");

  // Details that do not decode are named from now.
  const auto junk = base::Bytes{'{', '}'};
  const auto named = engine_->onQueue([&] { return engine_->newFolder(junk); });
  EXPECT_EQ(named.parent_path(), root_ / "Recordings");
  // The expected name is built from the fixture's clock in the local zone, so the check holds in
  // whatever zone the machine is set to.
  EXPECT_EQ(named.filename().string(), RecordingFolderName::name(marlowgate::Timestamp::inLocalZone(clock_->now()), 1));
}

TEST(SyncFileWritesTest, StampsConflictCopiesInUTCWhateverTheZone) {
  // 01:30 on 5 March at +02:00 is 23:30 on 4 March in UTC.
  const auto moment = marlowgate::Timestamp::fromText("2026-03-05T01:30:00.000+02:00")->date();
  EXPECT_EQ(SyncFileWrites::utcStamp(moment), "20260304T233000Z");
  const auto device = *base::UUID::fromText("ABCDEF00-0000-4000-8000-000000000001");
  // The id is parsed from capitals and comes out in lower case, so a device has one spelling in
  // copy names.
  EXPECT_EQ(SyncFileWrites::conflictCopyName("record-transcript", device, moment),
            "record-transcript.conflict-abcdef00-0000-4000-8000-000000000001-20260304T233000Z.json");
  EXPECT_EQ(SyncFileWrites::conflictCopyName("details", device, moment, 3),
            "details.conflict-abcdef00-0000-4000-8000-000000000001-20260304T233000Z-3.json");
}

}  // namespace
}  // namespace tallowmere::synctest
