// The draft document's form and the store of draft folders.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/Files.hpp"
#include "core/Reports/ReportDraftStore.hpp"
#include "core/Reports/tests/ReportsTestLog.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace draftstoretest {

using namespace tallowmere;
using reportstest::KeptLines;

// Checks the draft document in two ways: through the store's own write and read, and as the raw
// JSON in draft.json, so that a mistake made alike in writing and in reading would still show.
// Damaged documents are put on disk past the store, and the kept log lines show what the store
// reported about them. The last test covers the draft's own rules and the picture names a store
// accepts, without writing any file.
const base::UUID clientA = *base::UUID::fromText("6B29FC40-CA47-1067-B31D-00DD010662DA");
// Sorts before clientA by name, which the listing test relies on. It also serves as the account,
// picture and report id where a draft needs one.
const base::UUID clientB = *base::UUID::fromText("0F8FAD5B-D9CB-469F-A165-70867728950E");
const base::UUID userID = *base::UUID::fromText("11111111-2222-4333-8444-555555555555");
const marlowgate::Timestamp at{1'700'000'000'000, 3600};

class ReportDraftStoreTest : public ::testing::Test {
 protected:
  reportstest::TemporaryFolder data_;
  std::shared_ptr<KeptLines> lines_ = std::make_shared<KeptLines>();
  ReportDraftStore store_{data_.path, userID, reportstest::keptLog(lines_)};

  // For drafts already written as valid JSON: the results of reading and parsing are used
  // unchecked. It returns a copy, so looking up keys in it cannot change the file.
  marlowgate::JSONObject stored(const base::UUID& id) {
    auto text = base::files::readText(store_.draftFolder(id) / "draft.json");
    return *marlowgate::JSONValue::parse(*text)->object();
  }
  // Writes past the store, so that a test can plant a document the store itself would not produce.
  // Whatever the folder held as draft.json is replaced.
  void storeText(const base::UUID& id, const std::string& text) {
    ASSERT_TRUE(base::files::makeFolders(store_.draftFolder(id)));
    ASSERT_TRUE(base::files::writeAtomically(store_.draftFolder(id) / "draft.json", text));
  }
};

TEST_F(ReportDraftStoreTest, ANewDraftWritesItsRequiredKeysAndLeavesOutTheAbsentOnes) {
  ASSERT_TRUE(store_.write(ReportDraft(clientA, at)));
  std::vector<std::string> keys;
  // The object yields its keys in sorted order, so the whole list can be compared at once. Empty
  // text and empty lists are still written, while values never set, such as the recording, the
  // report or the build, leave no key. userID is there though the draft was not given one: the
  // store adds it.
  for (const auto& [key, value] : stored(clientA)) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"attachments", "clientID", "createdAt", "formatVersion", "images", "kind",
                                            "ledgerWritten", "sendAttempts", "state", "text", "transcript",
                                            "transcriptAttempts", "updatedAt", "userID", "wordsVersion"}));
  auto object = stored(clientA);
  EXPECT_EQ(*object["state"].string(), "editing");
  EXPECT_EQ(*object["transcript"].string(), "notWanted");
  EXPECT_EQ(*object["clientID"].string(), "6B29FC40-CA47-1067-B31D-00DD010662DA");
  EXPECT_EQ(*object["kind"].string(), "report-draft");
  EXPECT_EQ(*object["wordsVersion"].integer(), 1);
}

TEST_F(ReportDraftStoreTest, EveryFieldPathRoundTripsAndIsDocumented) {
  // Every optional value is filled in, because the walk below can only find a path whose key was
  // written.
  ReportDraft draft(clientA, at);
  draft.state = ReportDraft::State::submitted;
  draft.accountID = clientB;
  draft.text = "It froze";
  draft.recording = ReportDraft::Recording{12.5};
  draft.images = {{clientB, clientB.text() + ".png", "Shot 1", ReportImageSource::screenshot, "image/png", 42}};
  draft.build = 417;
  draft.appVersion = "2.1";
  draft.deviceModel = "ThinkPad";
  draft.osVersion = "Debian 12";
  draft.report = ReportDraft::Sent{clientB, "TM-7"};
  // One attachment with a service id and one without. The first must be the one that has it, since
  // the walk looks only at first elements.
  draft.attachments = {{"recording", ReportAttachmentKind::audio, clientA, 9, "abc", true},
                       {"diagnostics", ReportAttachmentKind::diagnostics, std::nullopt, 3, "def", false}};
  draft.transcript = ReportDraft::TranscriptState::pending;
  draft.transcriptAttempts = 1;
  draft.sendAttempts = 2;
  draft.lastFailureCode = "report.send_failed";
  draft.ledgerWritten = true;
  ASSERT_TRUE(store_.write(draft));
  EXPECT_EQ(store_.read(clientA), draft);

  auto paths = ReportDraft::fieldPaths();
  // A path added to or taken from fieldPaths() changes this number, so the list cannot change
  // unnoticed.
  EXPECT_EQ(paths.size(), 31u);
  // Every path names a member of the written document (array elements through their first entry).
  auto object = stored(clientA);
  for (const auto& path : paths) {
    const marlowgate::JSONValue* value = nullptr;
    // value points into this copy, so the copy has to last for the whole walk of one path.
    marlowgate::JSONValue document(object);
    value = &document;
    std::size_t from = 0;
    // Takes one part per round. For "attachments[].attachmentID" the first part loses its "[]",
    // the member attachments is found and its first element taken; the next round finds
    // attachmentID in that element. A path without a dot, such as "state", ends after one round. A
    // missing member makes value null, which ends the walk and fails the check with the path's
    // name.
    while (value && from <= path.size()) {
      auto dot = path.find('.', from);
      std::string part = path.substr(from, dot == std::string::npos ? std::string::npos : dot - from);
      bool element = part.ends_with("[]");
      if (element) part.resize(part.size() - 2);
      value = value->member(part);
      // An empty array gives null, so a path through it fails the check and the front of an empty
      // array is never read.
      if (value && element) value = value->array() && !value->array()->empty() ? &value->array()->front() : nullptr;
      if (dot == std::string::npos) break;
      from = dot + 1;
    }
    // "attachments[].attachmentID" is absent in the second entry only; the first carries it.
    EXPECT_NE(value, nullptr) << path;
  }
  // An attachment without a service id is written without the key, and read back without it.
  auto second = (*object["attachments"].array())[1].object();
  EXPECT_FALSE(second->contains("attachmentID"));
}

TEST_F(ReportDraftStoreTest, UnreadableDraftsAreLoggedLeftOutAndLeftOnDisk) {
  ASSERT_TRUE(store_.write(ReportDraft(clientA, at)));
  auto good = base::files::readText(store_.draftFolder(clientA) / "draft.json");
  // The text to replace must occur exactly as written, spacing included. If it does not, find()
  // gives npos and replace() throws, so a change in how the document is laid out stops the test
  // and cannot leave a case undamaged.
  auto replaced = [&](std::string from, std::string to) {
    std::string text = *good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Case {
    std::string name, text;
  };
  // Each case spoils one thing in a document that otherwise reads well. "NotWanted" differs from
  // the real word only in its first letter, which shows that case matters.
  for (const auto& c : std::vector<Case>{
           {"no ledgerWritten", replaced("\"ledgerWritten\": false,", "")},
           {"a newer version", replaced("\"formatVersion\": 1", "\"formatVersion\": 2")},
           {"a state of no case", replaced("\"editing\"", "\"drafting\"")},
           {"a transcript of no case", replaced("\"notWanted\"", "\"NotWanted\"")},
           {"not JSON", "{"},
       }) {
    lines_->lines.clear();
    storeText(clientB, c.text);
    EXPECT_EQ(store_.read(clientB), std::nullopt) << c.name;
    // Only clientA's draft is listed: one bad document does not hide the others.
    EXPECT_EQ(store_.all().size(), 1u) << c.name;
    // One line comes from read() and one from all(), which meets the same document again. The
    // lines are cleared for each case, so the count starts from none.
    EXPECT_EQ(lines_->codes(), (std::vector<std::string>{"report.draft_unreadable", "report.draft_unreadable"}))
        << c.name;
    EXPECT_TRUE(std::filesystem::exists(store_.draftFolder(clientB) / "draft.json")) << c.name;
  }
}

TEST_F(ReportDraftStoreTest, ListsOldestFirstSkippingStrayNamesAndReadsOtherUsersDrafts) {
  // Asking for the list before anything was written gives an empty one and does not create the
  // folder.
  EXPECT_TRUE(store_.all().empty());
  EXPECT_FALSE(std::filesystem::exists(store_.folder()));
  ReportDraft later(clientA, {at.millisecondsSince1970 + 1, 0});
  ReportDraft sameMillisecondA(clientB, at);
  const base::UUID clientC = *base::UUID::fromText("A0000000-0000-4000-8000-000000000001");
  // Shares its millisecond with clientB's draft but has -7200 beside it instead of 3600. Were that
  // number used for sorting, this draft would come first; it comes second, so only the name
  // decides.
  ReportDraft sameMillisecondC(clientC, {at.millisecondsSince1970, -7200});
  for (const auto* draft : {&later, &sameMillisecondA, &sameMillisecondC}) ASSERT_TRUE(store_.write(*draft));
  // Three kinds of stray entry: a file, a folder whose name is no id, and a folder with a proper
  // id but no draft in it. All are skipped without a log line, unlike a draft that is there but
  // cannot be read.
  ASSERT_TRUE(base::files::writeAtomically(store_.folder() / "stray.txt", std::string("x")));
  ASSERT_TRUE(base::files::makeFolders(store_.folder() / "not-a-uuid"));
  ASSERT_TRUE(base::files::makeFolders(store_.folder() / "A0000000-0000-4000-8000-000000000009"));  // no draft.json
  auto ids = [&] {
    std::vector<base::UUID> out;
    for (const auto& draft : store_.all()) out.push_back(draft.clientID);
    return out;
  };
  // The listing is sorted by name, so within one millisecond 0F8F… comes before A000….
  EXPECT_EQ(ids(), (std::vector<base::UUID>{clientB, clientC, clientA}));
  EXPECT_TRUE(lines_->codes().empty());

  // Written under another user, read the same; written again, stamped with this store's user.
  ReportDraftStore otherUser(data_.path, clientA, nullptr);
  ASSERT_TRUE(otherUser.write(later));
  EXPECT_EQ(store_.read(clientA), later);
  ASSERT_TRUE(store_.write(later));
  EXPECT_EQ(*stored(clientA)["userID"].string(), userID.text());

  store_.remove(clientA);
  store_.remove(clientA);  // already gone: nothing happens
  EXPECT_FALSE(std::filesystem::exists(store_.draftFolder(clientA)));
}

TEST(ReportDraftRules, ContentStorageAndImageFileNames) {
  ReportDraft draft(clientA, at);
  draft.text = " \n\t ";
  EXPECT_FALSE(draft.hasContent());
  // Having a recording is what counts, not its length: even zero seconds are content.
  draft.recording = ReportDraft::Recording{0};
  EXPECT_TRUE(draft.hasContent());

  EXPECT_FALSE(draft.allStored()) << "no report yet, even with no attachments";
  draft.report = ReportDraft::Sent{clientB, "TM-1"};
  EXPECT_TRUE(draft.allStored());
  // The last value says whether the attachment is stored. A single false is enough to turn the
  // answer back.
  draft.attachments = {{"diagnostics", ReportAttachmentKind::diagnostics, clientB, 1, "x", false}};
  EXPECT_FALSE(draft.allStored());

  ReportDraftStore store("/data", userID, nullptr);
  struct Case {
    std::string file;
    bool accepted;
  };
  // The picture's id is clientB, so only that id followed by .png or .jpg is accepted. "../"
  // before a good name is refused although its ending is right, so the whole name has to match.
  // The .jpg case passes with the type still image/png: the two are not compared.
  for (const auto& c : std::vector<Case>{{clientB.text() + ".png", true},
                                         {clientB.text() + ".jpg", true},
                                         {clientB.text() + ".gif", false},
                                         {clientA.text() + ".png", false},
                                         {"../../../etc/passwd", false},
                                         {"../" + clientB.text() + ".png", false},
                                         {"", false}}) {
    ReportDraft::Image image{clientB, c.file, "n", ReportImageSource::dropped, "image/png", 1};
    EXPECT_EQ(store.imageFile(clientA, image).has_value(), c.accepted) << c.file;
  }
}

}  // namespace draftstoretest
