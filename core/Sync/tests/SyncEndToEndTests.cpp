#include <gtest/gtest.h>

#include <algorithm>

#include "core/Account/LowerIDText.hpp"
#include "core/ServiceRules/RulesObjects.hpp"
#include "core/Store/Edits/StoreEdits.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/tests/TwoComputers.hpp"

namespace tallowmere::synctest {
namespace {

std::vector<std::string> endToEndNames(const std::filesystem::path& folder) {
  return base::files::listFolder(folder).value_or(std::vector<std::string>{});
}

std::vector<std::string> conflictCopiesIn(const std::filesystem::path& folder) {
  std::vector<std::string> copies;
  for (const auto& name : endToEndNames(folder))
    if (name.find(".conflict-") != std::string::npos) copies.push_back(name);
  return copies;
}

std::string endToEndText(const std::filesystem::path& path) { return base::files::readText(path).value_or("<none>"); }

TEST_F(TwoComputersTest, ARecordMadeOnOneArrivesOnTheOtherWithItsTranscriptAndImages) {
  const auto folderA = a.makeRecord(1, 1'700'000'100, {1, 2});
  auto sent = a.pass();
  ASSERT_TRUE(sent) << sent.error().index();
  EXPECT_EQ(sent->sent, 4);  // details, transcript, two images
  EXPECT_EQ(sent->images, 2);
  EXPECT_EQ(a.engine->counts().pendingUploads, 0);
  EXPECT_TRUE(a.engine->counts().lastSuccessAt);

  auto received = b.pass();
  ASSERT_TRUE(received);
  EXPECT_EQ(received->received, 4);
  auto record = b.store->record(syncID(1));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->title, "Planning");
  const auto folderB = record->folder();
  EXPECT_EQ(folderB.parent_path(), b.recordings());
  for (const auto* name : {"details.json", "record-transcript.json", "images/image-1.png", "images/image-2.png"})
    EXPECT_EQ(endToEndText(folderB / name), endToEndText(folderA / name)) << name;

  // Nothing moves any more: each side's next pass is empty, and B sends nothing back.
  auto again = b.pass();
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, SyncPassOutcome{});
  auto quiet = a.pass();
  ASSERT_TRUE(quiet);
  EXPECT_EQ(*quiet, SyncPassOutcome{});
}

// Both computers change a document while apart; B's stamp is the later one and wins where the two
// versions meet, on B. A's edit went out first and never met B's there: the winner names the
// version it replaced, so A too keeps its own version beside the document, named as its own (the
// record's History offers it back), and is told. Old programs skip the member that names it.
TEST_F(TwoComputersTest, EditsMadeApartEndAsOneDocumentWithTheLostVersionBesideItOnBoth) {
  struct Case {
    const char* document;
  };
  int n = 0;
  for (const auto& each : {Case{"details"}, Case{"record-transcript"}}) {
    SCOPED_TRACE(each.document);
    const bool transcript = std::string(each.document) == "record-transcript";
    const auto folderA = a.makeRecord(++n, 1'700'000'100);
    ASSERT_TRUE(a.pass());
    ASSERT_TRUE(b.pass());
    const auto folderB = b.store->record(syncID(n))->folder();
    std::vector<std::pair<base::UUID, bool>> told;
    auto setup = setupFor(a);
    setup.editKeptAside = [&](const base::UUID& id, bool deleted) { told.emplace_back(id, deleted); };
    a.engine = std::make_unique<SyncEngine>(std::move(setup));

    if (transcript) {
      a.writeTranscript(folderA, 1'700'000'200);
      b.writeTranscript(folderB, 1'700'000'300);
    } else {
      auto onA = a.details(n);
      onA.title = "From A";
      onA.updatedAt = marlowgate::Timestamp{1'700'000'200'000, 3600};
      a.writeDetails(folderA, onA);
      auto onB = b.details(n);
      onB.title = "From B";
      onB.updatedAt = marlowgate::Timestamp{1'700'000'300'000, 3600};
      b.writeDetails(folderB, onB);
    }
    const auto fileName = std::string(each.document) + ".json";
    const auto versionOfA = endToEndText(folderA / fileName), versionOfB = endToEndText(folderB / fileName);

    ASSERT_TRUE(a.pass());
    const auto met = b.pass();  // B's upload meets A's revision: B's version wins
    ASSERT_TRUE(met);
    EXPECT_EQ(met->conflictsKept, 1);
    const auto tookIn = a.pass();
    ASSERT_TRUE(tookIn);
    EXPECT_EQ(tookIn->conflictsKept, 1);
    ASSERT_TRUE(b.pass());

    EXPECT_EQ(told, (std::vector<std::pair<base::UUID, bool>>{{syncID(n), false}})) << "A is told its edit lost";
    for (const auto* folder : {&folderA, &folderB}) {
      SCOPED_TRACE(folder->string());
      EXPECT_EQ(endToEndText(*folder / fileName), versionOfB);
      const auto copies = conflictCopiesIn(*folder);
      ASSERT_EQ(copies.size(), 1u);
      EXPECT_TRUE(copies.front().starts_with(std::string(each.document) + ".conflict-" + lowerIDText(a.device) + "-"));
      EXPECT_EQ(endToEndText(*folder / copies.front()), versionOfA);
    }
    EXPECT_EQ(endToEndText(folderA / fileName).find("replacedEdit"), std::string::npos)
        << "the member is taken out before the document is written";
  }
}

TEST_F(TwoComputersTest, TheComputerWhoseEditLostIsToldOfEachKindOfLoss) {
  struct Case {
    const char* name;
    bool deletedOnB;  // else B's later edit wins
  };
  for (const auto& each : {Case{"a later edit elsewhere", false}, Case{"a deletion elsewhere", true}}) {
    SCOPED_TRACE(each.name);
    const int n = each.deletedOnB ? 2 : 1;
    a.makeRecord(n, 1'700'000'100);
    ASSERT_TRUE(a.pass());
    ASSERT_TRUE(b.pass());
    std::vector<std::pair<base::UUID, bool>> told;
    auto setup = setupFor(a);
    setup.editKeptAside = [&](const base::UUID& id, bool deleted) { told.emplace_back(id, deleted); };
    a.engine = std::make_unique<SyncEngine>(std::move(setup));

    auto onA = a.details(n);
    onA.title = "From A";
    onA.updatedAt = marlowgate::Timestamp{1'700'000'200'000, 3600};
    a.writeDetails(a.store->record(syncID(n))->folder(), onA);
    if (each.deletedOnB) {
      ASSERT_EQ(b.store->edits().tombstone(syncID(n), marlowgate::Timestamp::inLocalZone(clock.now())),
                RecordStore::Outcome::done);
    } else {
      auto onB = b.details(n);
      onB.title = "From B";
      onB.updatedAt = marlowgate::Timestamp{1'700'000'300'000, 3600};
      b.writeDetails(b.store->record(syncID(n))->folder(), onB);
    }
    ASSERT_TRUE(b.pass());
    ASSERT_TRUE(a.pass());  // A's upload meets B's newer revision, or B's deletion
    EXPECT_EQ(told, (std::vector<std::pair<base::UUID, bool>>{{syncID(n), each.deletedOnB}}));
    // A's own version is kept where the person can reach it: beside the document, or in the Trash.
    if (!each.deletedOnB) {
      EXPECT_EQ(a.details(n).title, "From B");
      const auto copies = conflictCopiesIn(a.store->record(syncID(n))->folder());
      ASSERT_EQ(copies.size(), 1u);
      EXPECT_NE(endToEndText(a.store->record(syncID(n))->folder() / copies.front()).find("From A"), std::string::npos);
    } else {
      EXPECT_TRUE(a.store->record(syncID(n))->deletedAt);
      EXPECT_EQ(endToEndNames(a.trashFiles()).size(), 1u);
    }
  }
}

TEST_F(TwoComputersTest, ASealedDeletionIsCarriedOutAndAnUnsealedOneFromTheServiceHeld) {
  a.makeRecord(1, 1'700'000'100);
  a.makeRecord(2, 1'700'000'100);
  ASSERT_TRUE(a.pass());
  ASSERT_TRUE(b.pass());
  ASSERT_TRUE(b.store->record(syncID(1)));

  // A deletes record 1: its pass sends a sealed tombstone of every object.
  ASSERT_EQ(a.store->edits().tombstone(syncID(1), marlowgate::Timestamp::inLocalZone(clock.now())),
            RecordStore::Outcome::done);
  ASSERT_TRUE(a.pass());
  // The service itself deletes record 2, with no seal.
  service->objects().scriptTombstone(email, SyncObjectKind::details, syncID(2), syncID(2),
                                     SyncObjectRow::serviceDeviceID());

  auto applied = b.pass();
  ASSERT_TRUE(applied);
  auto gone = b.store->record(syncID(1));
  ASSERT_TRUE(gone);
  EXPECT_TRUE(gone->deletedAt);
  EXPECT_EQ(endToEndNames(b.trashFiles()).size(), 1u);
  auto kept = b.store->record(syncID(2));
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->deletedAt);
  auto hold = b.store->sync().heldDeletion(syncID(2));
  ASSERT_TRUE(hold);
  EXPECT_EQ(hold->reason, HeldDeletion::Reason::sharedUnproved);
  EXPECT_EQ(b.engine->counts().deletionsHeld, 1);
}

TEST_F(TwoComputersTest, ElevenDeletionsAtOnceAreAllHeldAsMany) {
  for (int n = 1; n <= 11; ++n) a.makeRecord(n, 1'700'000'100);
  ASSERT_TRUE(a.pass());
  ASSERT_TRUE(b.pass());
  for (int n = 1; n <= 11; ++n)
    ASSERT_EQ(a.store->edits().tombstone(syncID(n), marlowgate::Timestamp::inLocalZone(clock.now())),
              RecordStore::Outcome::done);
  ASSERT_TRUE(a.pass());
  ASSERT_TRUE(b.pass());
  for (int n = 1; n <= 11; ++n) {
    EXPECT_FALSE(b.store->record(syncID(n))->deletedAt) << n;
    auto hold = b.store->sync().heldDeletion(syncID(n));
    ASSERT_TRUE(hold) << n;
    EXPECT_EQ(hold->reason, HeldDeletion::Reason::many);
  }
  EXPECT_TRUE(endToEndNames(b.trashFiles()).empty());
}

TEST_F(TwoComputersTest, ALostCommitAnswerConvergesWithoutADuplicate) {
  a.makeRecord(1, 1'700'000'100);
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.losesNextAnswer = DoubleRequestMatch{"POST", "/v1/uploads"}; });
  // The details were committed, but A never heard it: it starts the upload again at once, meets
  // its own version and takes it as sent.
  auto again = a.pass();
  ASSERT_TRUE(again);
  EXPECT_EQ(a.engine->counts().pendingUploads, 0);
  auto detailsRows = std::ranges::count_if(service->objects().objectRows(email), [](const SyncObjectRow& row) {
    return row.kind == SyncObjectKind::details;
  });
  EXPECT_EQ(detailsRows, 1);
  ASSERT_TRUE(b.pass());
  EXPECT_TRUE(b.store->record(syncID(1)));
  EXPECT_TRUE(conflictCopiesIn(b.store->record(syncID(1))->folder()).empty());
}

}  // namespace
}  // namespace tallowmere::synctest
