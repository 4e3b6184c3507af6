// The newest partners revision a computer knows rides inside every sealed document it sends; the
// other computers of the account learn it, and a computer without this rule still reads the
// documents whole.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "base/Files.hpp"
#include "core/Account/ObjectCipher.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/FileHead.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Sync/AccountMarks.hpp"
#include "core/Sync/tests/TwoComputers.hpp"

namespace tallowmere::synctest {
namespace {

TEST(AccountMarks, ADocumentTakesTheMarksAndGivesThemBackWithItsOwnBytes) {
  const std::string written =
      "{\n  \"formatVersion\": 6,\n  \"kind\": \"recording-details\",\n  \"title\": \"Q3\"\n}\n";
  struct Case {
    const char* name;
    std::string document;
    AccountMarks marks;
    AccountMarks takenBack;
    bool changed;
  };
  const Case cases[] = {
      {"a document with a revision", written, AccountMarks{12}, AccountMarks{12}, true},
      {"a document and no revision known", written, AccountMarks{}, AccountMarks{}, false},
      {"an image's bytes", "\x89PNG\r\n\x1a\n", AccountMarks{12}, AccountMarks{}, false},
      {"a JSON list", "[1, 2]\n", AccountMarks{12}, AccountMarks{}, false},
  };
  for (const auto& c : cases) {
    const auto carried = c.marks.carriedIn(base::bytesOf(c.document));
    EXPECT_EQ(carried != base::bytesOf(c.document), c.changed) << c.name;
    const auto taken = AccountMarks::takenFrom(carried);
    EXPECT_EQ(base::textOf(taken.document), c.document) << c.name;
    EXPECT_EQ(taken.marks, c.takenBack) << c.name;
  }
}

TEST(AccountMarks, MarksThatDoNotReadCarryNothingAndLeaveTheDocument) {
  const std::string document = "{\n  \"title\": \"Q3\"\n}\n";
  const char* marks[] = {"\"seven\"", "-3", "0", "2.5", "null", "{}"};
  for (const auto* mark : marks) {
    const std::string received =
        std::string("{\n  \"accountMarks\": {\"partnersRevision\": ") + mark + "},\n  \"title\": \"Q3\"\n}\n";
    const auto taken = AccountMarks::takenFrom(base::bytesOf(received));
    EXPECT_EQ(taken.marks, AccountMarks{}) << mark;
    EXPECT_EQ(base::textOf(taken.document), document) << mark;
  }
}

class AccountMarksBetweenComputers : public TwoComputersTest {
 protected:
  // The plaintext of the service's copy of a record's document, opened as any computer of the
  // account opens it, without taking anything out.
  base::Bytes openedAsSent(SyncObjectKind kind, int n) {
    auto row = service->objects().object(a.token, kind, syncID(n));
    EXPECT_TRUE(row && row->downloadURL && row->formatKind && row->formatVersion);
    if (!row || !row->downloadURL || !row->formatKind || !row->formatVersion) return {};
    auto sealed = service->objects().getObject(*row->downloadURL);
    EXPECT_TRUE(sealed && *sealed);
    if (!sealed || !*sealed) return {};
    const ObjectBinding binding{account_,      row->recordID,    std::string(base::toText(kind)),
                                row->objectID, *row->formatKind, *row->formatVersion,
                                row->updatedAt};
    auto opened = ObjectCipher::open(**sealed, binding, accountKey_);
    EXPECT_TRUE(opened);
    return opened.value_or(base::Bytes{});
  }
};

TEST_F(AccountMarksBetweenComputers, TheOtherComputerLearnsTheNewestPartnersRevisionAndNeverLowersIt) {
  ASSERT_EQ(a.store->shares().notePartnersSeen(account_, PartnersSeen{7, "digest of seven"}),
            RecordStore::Outcome::done);
  ASSERT_EQ(b.store->shares().notePartnersSeen(account_, PartnersSeen{5, "digest of five"}),
            RecordStore::Outcome::done);
  const auto folder = a.makeRecord(1, 1'700'000'100);
  ASSERT_TRUE(a.pass());
  ASSERT_TRUE(b.pass());
  // Known from A's word only: the bytes of revision 7 are not known on B yet.
  EXPECT_EQ(b.store->shares().partnersSeen(account_), (PartnersSeen{7, ""}));
  // What B wrote is what A wrote, the marks taken out.
  const auto onB = b.store->record(syncID(1));
  ASSERT_TRUE(onB);
  for (const auto* name : {"details.json", "record-transcript.json"})
    EXPECT_EQ(base::files::readText(onB->folder() / name).value_or("B"),
              base::files::readText(folder / name).value_or("A"))
        << name;

  // An older revision than B's own leaves B's word as it is.
  ASSERT_EQ(a.store->shares().notePartnersSeen(account_, PartnersSeen{9, "digest of nine"}),
            RecordStore::Outcome::done);
  ASSERT_EQ(b.store->shares().notePartnersSeen(account_, PartnersSeen{11, "digest of eleven"}),
            RecordStore::Outcome::done);
  later(60);
  auto details = a.details(1);
  details.title = "Renamed";
  details.updatedAt = marlowgate::Timestamp{1'700'000'200'000, 3600};
  a.writeDetails(folder, details);
  ASSERT_TRUE(a.pass());
  ASSERT_TRUE(b.pass());
  EXPECT_EQ(b.details(1).title, "Renamed");
  EXPECT_EQ(b.store->shares().partnersSeen(account_), (PartnersSeen{11, "digest of eleven"}));
}

// A computer that knows nothing of the marks opens the object, reads the head, writes the bytes
// into the record folder and reads the document back from there.
TEST_F(AccountMarksBetweenComputers, AComputerWithoutTheRuleReadsADocumentCarryingMarks) {
  ASSERT_EQ(a.store->shares().notePartnersSeen(account_, PartnersSeen{7, "digest of seven"}),
            RecordStore::Outcome::done);
  const auto folder = a.makeRecord(1, 1'700'000'100);
  ASSERT_TRUE(a.pass());

  const auto details = openedAsSent(SyncObjectKind::details, 1);
  const auto transcript = openedAsSent(SyncObjectKind::transcript, 1);
  ASSERT_NE(base::textOf(details).find("\"accountMarks\""), std::string::npos) << "the marks ride in the seal";
  ASSERT_NE(base::textOf(transcript).find("\"accountMarks\""), std::string::npos);
  const auto detailsHead = FileHead::parse(details);
  ASSERT_TRUE(detailsHead);
  const auto written = base::files::readText(folder / "details.json");
  ASSERT_TRUE(written);
  EXPECT_EQ(detailsHead->updatedAt, FileHead::parse(base::bytesOf(*written))->updatedAt);
  EXPECT_TRUE(FileHead::parse(transcript));

  const auto older = root_ / "older reader";
  std::filesystem::create_directories(older);
  ASSERT_TRUE(base::files::writeAtomically(older / "details.json", base::textOf(details)));
  ASSERT_TRUE(base::files::writeAtomically(older / "record-transcript.json", base::textOf(transcript)));
  const auto read = DetailsStore::read(older);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, a.details(1));
  const auto words = a.transcripts->read(older);
  ASSERT_TRUE(words);
  EXPECT_EQ(words->recordingID, syncID(1));
}

}  // namespace
}  // namespace tallowmere::synctest
