// Sending one recording file: the sealed layout of its parts, what a resumed upload sends again,
// and how each refusal leaves the file's row.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "core/Account/KeyDerivation.hpp"
#include "core/Account/RecordingCipher.hpp"
#include "core/Events/AccountEvents.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Sync/RecordingFileKey.hpp"
#include "core/Sync/tests/RecordingSyncFixture.hpp"

namespace tallowmere::synctest {
namespace {

using State = RecordingFileState;

// trackOf() makes the row, send() uploads it against the scripted service, and bodySizes(),
// bytesLeft() and opened() read back what arrived. Most tests shrink partSize_ so that a few bytes
// already make several parts.
class RecordingFileUploadTest : public RecordingSyncFixture {
 protected:
  // Record 1 with a microphone track of `bytes`, its row made by the pass's first step.
  RecordingFileRow trackOf(std::int64_t bytes) {
    // "abc...w" over and over, doubled rather than written a byte at a time: the largest is 20 MB.
    std::string content = "abcdefghijklmnopqrstuvw";
    while (content.size() < std::size_t(bytes)) content += content;
    // Each doubling keeps a multiple of the 23 letters, so the pattern runs on unbroken up to the
    // cut. For 120 bytes the text grows 23, 46, 92, 184 and is cut to 120.
    content.resize(std::size_t(bytes));
    makeRecord(1, {{"microphone.caf", content}});
    auto own = sync().onQueue([this] { return sync().ownFiles(); });
    // EXPECT and not ASSERT, because ASSERT returns without a value and this method must return a
    // row. On failure the caller gets an empty row.
    EXPECT_TRUE(own && own->size() == 1);
    return own && !own->empty() ? own->front() : RecordingFileRow{};
  }
  // Capturing by reference works because onQueue hands back the result, so the call is over before
  // the arguments go away.
  SyncResult<void> send(const RecordingFileRow& row, std::int64_t files = 1, std::int64_t later = 0) {
    return sync().onQueue([&] { return sync().send(row, files, later); });
  }
  // In part order: two parts go at once, so they may arrive either way round.
  std::vector<std::int64_t> bodySizes() {
    std::map<std::int64_t, std::int64_t> byPart;
    // Keyed by part, so a part put twice counts once, with its last body.
    for (const auto& put : service_->puts) byPart[put.part] = static_cast<std::int64_t>(put.body.size());
    std::vector<std::int64_t> sizes;
    for (const auto& [part, size] : byPart) sizes.push_back(size);
    return sizes;
  }
  // One entry for each sending status, in the order they were reported; other statuses are
  // skipped.
  std::vector<std::int64_t> bytesLeft() {
    std::vector<std::int64_t> left;
    for (const auto& status : statuses())
      if (auto* sending = std::get_if<SyncStatus::SendingRecordings>(&status.value)) left.push_back(sending->bytesLeft);
    return left;
  }
  // The plaintext back from what was put, opened as a downloading computer would.
  std::optional<std::string> opened(const RecordingFileRow& row) {
    // Sorts a copy, so the service's own record keeps the order of arrival. The header travels
    // inside part 1, so the bodies joined in part order are the whole sealed file. Puts left from
    // an earlier upload must be cleared first, or they would be mixed in.
    auto puts = service_->puts;
    std::ranges::sort(puts, {}, &ScriptedRecordingService::Put::part);
    base::Bytes sealed;
    for (const auto& put : puts) sealed.insert(sealed.end(), put.body.begin(), put.body.end());
    // The kind is fixed to "audio", so this opens microphone and system tracks only. The ids don't
    // change during an upload, so the row from before the send will do.
    RecordingBinding binding{account_, row.recordID, row.id, "audio"};
    auto plain = RecordingCipher::open(sealed, binding, accountKey_);
    if (!plain) return std::nullopt;
    // Copied whole: the bytes one at a time took longer than the upload.
    std::string text(plain->size(), '\0');
    if (!plain->empty()) std::memcpy(text.data(), plain->data(), plain->size());
    return text;
  }
};

TEST_F(RecordingFileUploadTest, PartsAreSealedToTheLayoutOfTheFileSize) {
  struct Case {
    const char* name;
    std::int64_t size;
    std::int64_t uploadSize;
    std::vector<std::int64_t> bodies;
    std::vector<std::int64_t> bytesLeft;  // one report per part the service took
  };
  // The header takes 76 bytes and each sealed part 28 more than its plaintext. Part 1 is therefore
  // 104 bytes longer and the others 28: 20,000,000 bytes split into 8,388,608 twice and 3,222,784,
  // which gives 20,000,000 + 76 + 3 * 28 = 20,000,160. The bytes left count plaintext: 20,000,000
  // - 8,388,608 = 11,611,392 after the first part.
  const std::vector<Case> cases{
      {"an empty file is one part of a header and an empty sealed part", 0, 104, {104}, {0}},
      {"exactly one part", 8'388'608, 8'388'712, {8'388'712}, {0}},
      {"one byte more makes a second part of 29 bytes", 8'388'609, 8'388'741, {8'388'712, 29}, {1, 0}},
      {"twenty million bytes in three parts",
       20'000'000,
       20'000'160,
       {8'388'712, 8'388'636, 3'222'812},
       {11'611'392, 3'222'784, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    const auto row = trackOf(c.size);
    ASSERT_TRUE(send(row));
    ASSERT_EQ(service_->starts.size(), 1u);
    EXPECT_EQ(service_->starts[0].size, c.uploadSize);
    // The part size given to the service is that of the plaintext; the bodies put are larger.
    EXPECT_EQ(service_->starts[0].partSize, 8'388'608);
    EXPECT_EQ(bodySizes(), c.bodies);
    EXPECT_EQ(bytesLeft(), c.bytesLeft);
    const auto done = this->row(1, "microphone.caf");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->state, State::sent);
    // objectSize is the sealed size on the service, while size below stays that of the plain file.
    EXPECT_EQ(done->objectSize, c.uploadSize);
    EXPECT_EQ(done->revision, 7);
    EXPECT_FALSE(done->uploadID);
    EXPECT_EQ(done->size, c.size);
    // The fallback text is 10 bytes long, a size no case has, so a file that can't be opened fails
    // here too.
    EXPECT_EQ(opened(row).value_or("not opened").size(), std::size_t(c.size));
  }
}

TEST_F(RecordingFileUploadTest, TheUploadCarriesTheDetailsMomentAndTheFormatOfItsKind) {
  const auto row = trackOf(10);
  ASSERT_TRUE(send(row));
  const auto& start = service_->starts.at(0);
  const auto details = store_->record(syncID(1));
  ASSERT_TRUE(details);
  // The moment comes from the record's details, not from the clock at sending.
  EXPECT_EQ(start.createdAt, details->detailsUpdatedAt.text());
  EXPECT_EQ(start.updatedAt, start.createdAt);
  EXPECT_EQ(start.formatKind, "caf-pcm16");
  EXPECT_EQ(start.formatVersion, 1);
  EXPECT_EQ(start.fileID, row.id);
  // The row has never been on the service, so there is no earlier revision to build on.
  EXPECT_EQ(start.baseRevision, 0);
  EXPECT_EQ(opened(row), std::string("abcdefghij"));
  EXPECT_EQ(events(),
            (std::vector{events::recordingSent(usage::RecordingKind::audio, usage::RecordingSizeBucket::under100MB)}));
}

TEST_F(RecordingFileUploadTest, AResumeSendsOnlyThePartsTheServiceLacksAtTheirSize) {
  partSize_ = 10;
  const auto row = trackOf(50);  // five parts: 10 + 104, then 10 + 28 each

  // Held: 1 and 3 at their size, 2 at a wrong size, 0 and 9 out of range, 3 twice.
  auto resumed = row;
  resumed.uploadID = base::UUID::random();
  resumed.state = State::sending;
  // Only a part held at its exact sealed size counts: part 1 is 10 + 76 + 28 = 114 and part 3 is
  // 10 + 28 = 38, while part 2 at 37 must go again. The repeated 3 must not count twice.
  service_->held = {{1, 114}, {2, 37}, {3, 38}, {0, 38}, {9, 38}, {3, 38}};
  std::vector<std::int64_t> partsDoneWritten;
  std::mutex written;  // two parts go at once, each on a thread of its own
  service_->onPut = [&](std::int64_t) {
    const auto done = this->row(1, "microphone.caf")->partsDone;
    std::lock_guard guard(written);
    partsDoneWritten.push_back(done);
  };
  ASSERT_TRUE(send(resumed));
  // One range from the first missing part to the last, so it also covers part 3, which is held and
  // not put again.
  EXPECT_EQ(service_->addressRanges, (std::vector<std::pair<std::int64_t, std::int64_t>>{{2, 5}}));
  std::vector<std::int64_t> parts;
  for (const auto& put : service_->puts) parts.push_back(put.part);
  std::ranges::sort(parts);
  EXPECT_EQ(parts, (std::vector<std::int64_t>{2, 4, 5}));
  EXPECT_EQ(partsDoneWritten.front(), 2);                          // two held at the right size before anything was put
  // Parts 1 and 3 already cover 20 of the 50 bytes, so the count starts from 30 and drops by 10
  // with each part.
  EXPECT_EQ(bytesLeft(), (std::vector<std::int64_t>{20, 10, 0}));  // each part as the service takes it
  EXPECT_TRUE(service_->starts.empty());                           // the same upload, not a new one
}

TEST_F(RecordingFileUploadTest, EveryPartHeldGoesStraightToTheCommit) {
  partSize_ = 10;
  const auto row = trackOf(15);
  auto resumed = row;
  resumed.uploadID = base::UUID::random();
  // 15 bytes make parts of 10 and 5, sealed to 114 and 5 + 28 = 33, so both sizes fit.
  service_->held = {{1, 114}, {2, 33}};
  ASSERT_TRUE(send(resumed));
  EXPECT_EQ(service_->callWords(), (std::vector<std::string>{"parts", "commit"}));
  // Progress is reported per part taken, and here no part is put.
  EXPECT_TRUE(bytesLeft().empty());
  EXPECT_EQ(this->row(1, "microphone.caf")->state, State::sent);
}

TEST_F(RecordingFileUploadTest, ManyMissingPartsAskForAddressesFiftyAtATimeAndGoTwoAtATime) {
  partSize_ = 1;
  const auto row = trackOf(120);
  ASSERT_TRUE(send(row));
  // The 120 one-byte parts need three requests, and the last is cut to the 20 parts that remain.
  EXPECT_EQ(service_->addressRanges,
            (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 50}, {51, 100}, {101, 120}}));
  EXPECT_EQ(bytesLeft().size(), 120u);
  EXPECT_EQ(service_->puts.size(), 120u);
  EXPECT_EQ(opened(row).value_or("").size(), 120u);
}

TEST_F(RecordingFileUploadTest, TheCountIsWrittenEveryFewPartsAndNeverPastWhatTheServiceTook) {
  partSize_ = 1;
  const auto row = trackOf(40);
  std::mutex guard;  // two parts go at once, each on a thread of its own
  std::int64_t reached = 0;
  std::set<std::int64_t> countsSeen;
  service_->onPut = [&](std::int64_t) {
    // What the row claims, read before this part is answered: at most the parts that reached the
    // service before it.
    const auto stored = this->row(1, "microphone.caf")->partsDone;
    // The row is read before the lock is taken. `reached` can only have grown since, so the
    // comparison holds whichever of the two threads gets here first.
    std::lock_guard held(guard);
    EXPECT_LE(stored, reached);
    ++reached;
    countsSeen.insert(stored);
  };
  ASSERT_TRUE(send(row));
  EXPECT_EQ(reached, 40);
  // Not a store write per part: one every eight parts or so (two may be answered together).
  EXPECT_LE(countsSeen.size(), std::size_t(40 / RecordingSync::partsPerCountWrite + 1));
  // The last count is written even when it doesn't fall on a full step.
  EXPECT_EQ(this->row(1, "microphone.caf")->partsDone, 40);
}

TEST_F(RecordingFileUploadTest, EachRefusalLeavesTheRowAsItsMeaningSays) {
  using Refused = ServiceRefused;
  struct Case {
    const char* name;
    std::vector<std::string> words;
    ServiceError error;
    // Whether send() returns an error and so ends the pass. A refusal about this file alone
    // returns success and shows only in the row.
    bool passFails;
    State state;
    bool keepsUpload;
    bool serviceIsOlder = false;
  };
  // An unreachable service, a bad answer and an ended session fail the pass but keep the upload
  // for a resume. A missing upload or a size mismatch drops it, since going on with it can't
  // succeed. A record the service doesn't know yet leaves the file waiting with its upload kept.
  // The missing upload has to be refused at the commit as well, because a refused parts list alone
  // still leads to a commit.
  const std::vector<Case> cases{
      {"an unreachable service", {"put 1"}, ServiceUnreachable{}, true, State::failed, true},
      {"a bad answer", {"commit"}, ServiceBadAnswer{}, true, State::failed, true},
      {"an ended session", {"addresses"}, Refused{401, "account.session_expired", {}}, true, State::failed, true},
      {"an unknown kind: the service is older",
       {"start"},
       Refused{400, "sync.unknown_kind", {}},
       false,
       State::failed,
       false,
       true},
      {"the upload is gone", {"parts", "commit"}, Refused{400, "sync.upload_missing", {}}, false, State::failed, false},
      {"the parts do not add up",
       {"commit"},
       Refused{400, "sync.parts_size_mismatch", {}},
       false,
       State::failed,
       false},
      {"the record is not on the service yet",
       {"commit"},
       Refused{409, "sync.record_unknown", {}},
       false,
       State::waiting,
       true},
      {"too many requests", {"put 2"}, Refused{429, "request.too_many", 30}, false, State::failed, true},
      {"storage refuses a part", {"put 1"}, Refused{403, "storage.refused", {}}, false, State::failed, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    partSize_ = 10;
    // Three parts of 10, 10 and 5 bytes, so both "put 1" and "put 2" are reached.
    const auto row = trackOf(25);
    for (const auto& word : c.words) service_->fail(word, c.error);
    const auto sent = send(row);
    EXPECT_EQ(!sent, c.passFails);
    const auto after = this->row(1, "microphone.caf");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->state, c.state);
    // A refused start gives no upload id, so there is nothing to keep.
    EXPECT_EQ(after->uploadID.has_value(), c.keepsUpload && c.words.front() != "start");
    EXPECT_EQ(sync().serviceIsOlder(), c.serviceIsOlder);
    if (c.state == State::failed) {
      // The row carries one code for all of these failures; the service's own code isn't what is
      // stored.
      EXPECT_EQ(after->lastCode, "sync.recording_send_failed");
    }
  }
}

TEST_F(RecordingFileUploadTest, ACommitThatLandedWithItsAnswerLostIsTakenAsSent) {
  using Refused = ServiceRefused;
  struct Case {
    const char* name;
    bool resumed;  // the row holds the upload from an earlier pass
    // onceFailing fails a single call and lets the next through; failing goes on refusing.
    std::vector<std::pair<std::string, ServiceError>> onceFailing, failing;
    std::vector<std::string> lastCalls;
  };
  // A lost or unreadable answer doesn't tell whether the commit landed, so it is asked a second
  // time. On a resume, a missing upload may mean the same thing, so the commit is tried before the
  // upload is given up.
  const std::vector<Case> cases{
      {"the commit's answer cut: asked again at once",
       false,
       {{"commit", ServiceUnreachable{}}},
       {},
       {"commit", "commit"}},
      {"the commit's answer unreadable: asked again at once",
       false,
       {{"commit", ServiceBadAnswer{}}},
       {},
       {"commit", "commit"}},
      {"an upload the service no longer holds, its commit landed on an earlier pass",
       true,
       {},
       {{"parts", Refused{400, "sync.upload_missing", {}}}},
       {"parts", "commit"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    partSize_ = 10;
    auto row = trackOf(25);
    if (c.resumed) {
      // Set only in the row handed to send(), which takes the upload from its argument and so
      // starts no new one.
      row.uploadID = base::UUID::random();
      row.state = State::failed;
    }
    for (const auto& [word, error] : c.onceFailing) service_->failOnce(word, error);
    for (const auto& [word, error] : c.failing) service_->fail(word, error);
    EXPECT_TRUE(send(row));
    const auto after = this->row(1, "microphone.caf");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->state, State::sent);
    EXPECT_EQ(after->revision, service_->nextRevision);
    EXPECT_FALSE(after->uploadID);
    const auto calls = service_->callWords();
    ASSERT_GE(calls.size(), c.lastCalls.size());
    // Compares the end of the list only, since a new upload also makes its start, address and put
    // calls before.
    EXPECT_EQ(std::vector(calls.end() - std::ssize(c.lastCalls), calls.end()), c.lastCalls);
    EXPECT_EQ(service_->starts.empty(), c.resumed);
  }
}

TEST_F(RecordingFileUploadTest, AConflictTakesTheServicesRevisionAndADeletionThere) {
  for (bool deletedThere : {false, true}) {
    SCOPED_TRACE(deletedThere ? "deleted on the service" : "another revision");
    fresh();
    const auto row = trackOf(5);
    SyncObjectRow there;
    there.revision = 12;
    if (deletedThere) there.deletedAt = "2026-01-01T00:00:00.000+00:00";
    // What the lookup after the conflict finds: revision 12, and in the second round a deletion as
    // well.
    service_->rows[row.id] = there;
    service_->fail("commit", ServiceRefused{409, "sync.conflict", {}});
    ASSERT_TRUE(send(row));
    const auto after = this->row(1, "microphone.caf");
    EXPECT_EQ(after->revision, 12);
    EXPECT_EQ(after->isDeleted, deletedThere);
    // Taking over the revision isn't sending the file: the row stays failed and its upload is
    // dropped, though send() returns success.
    EXPECT_EQ(after->state, State::failed);
    EXPECT_FALSE(after->uploadID);
  }
  // The lookup fails: the revision stays.
  service_->fail("object", ServiceUnreachable{});
  auto again = *row(1, "microphone.caf");
  again.isDeleted = false;
  ASSERT_TRUE(send(again));
  EXPECT_EQ(row(1, "microphone.caf")->revision, 12);
}

TEST_F(RecordingFileUploadTest, AMissingAddressFailsThePassKeepingThePartsDoneBefore) {
  partSize_ = 10;
  const auto row = trackOf(45);  // five parts
  // 45 bytes make parts 1 to 5, and the service's answer leaves out the address of part 4.
  service_->withheld = {4};
  const auto sent = send(row);
  ASSERT_FALSE(sent);
  // An answer without an address that was asked for is treated as a bad answer, so the pass fails
  // while the upload stays for a resume.
  EXPECT_EQ(std::get<ServiceError>(sent.error()), ServiceError(ServiceBadAnswer{}));
  const auto after = this->row(1, "microphone.caf");
  EXPECT_EQ(after->state, State::failed);
  EXPECT_TRUE(after->uploadID);
  EXPECT_EQ(after->partsDone, 3);  // parts 1 to 3, sealed before the gap, went
}

TEST_F(RecordingFileUploadTest, AFileChangedSinceItsUploadBeganStartsANewUpload) {
  partSize_ = 10;
  const auto row = trackOf(30);
  service_->fail("put 3", ServiceUnreachable{});
  ASSERT_FALSE(send(row));
  const auto cut = *this->row(1, "microphone.caf");
  ASSERT_TRUE(cut.uploadID);
  ASSERT_EQ(cut.partsDone, 2);

  // The file grew between attempts: its parts would not fit those already sent.
  ASSERT_TRUE(base::files::writeAtomically(root_ / "Recordings" / "record 1" / "microphone.caf",
                                           std::string_view("0123456789012345678901234567890123456789")));
  service_->heal();
  // The two parts of the first attempt must go, or opened() would join them with the new upload's
  // bodies.
  service_->puts.clear();
  ASSERT_TRUE(send(cut));
  // The old upload is stopped, not left behind on the service.
  EXPECT_EQ(service_->aborted, (std::vector{*cut.uploadID}));
  EXPECT_EQ(service_->starts.size(), 2u);
  // 40 bytes in four parts: 40 + 76 + 112 = 228.
  EXPECT_EQ(service_->starts[1].size, 40 + 76 + 4 * 28);
  EXPECT_EQ(opened(cut), std::string("0123456789012345678901234567890123456789"));
  EXPECT_EQ(this->row(1, "microphone.caf")->size, 40);
}

TEST_F(RecordingFileUploadTest, AFileThatShrankMidwayStopsBeforeItsPartIsPut) {
  partSize_ = 10;
  const auto row = trackOf(45);
  const auto file = root_ / "Recordings" / "record 1" / "microphone.caf";
  // The file shrinks to three parts while part 1 is put; part 2 is not answered before that, so
  // parts 1 to 3 are all the bodies held then and part 4 is read only after the cut.
  std::mutex guard;
  std::condition_variable cutDone;
  bool cut = false;
  service_->onPut = [&](std::int64_t part) {
    // A unique_lock because the wait has to release the mutex: if part 2 comes first, part 1 can
    // still get in to cut the file. If part 1 came first, `cut` is already true and part 2 doesn't
    // wait.
    std::unique_lock held(guard);
    if (part == 1) {
      ::truncate(file.c_str(), 30);
      cut = true;
      cutDone.notify_all();
    } else if (part == 2) {
      cutDone.wait(held, [&] { return cut; });
    }
  };
  const auto sent = send(row);
  ASSERT_FALSE(sent);
  // A file error and not a service error, which is why the row isn't marked failed.
  EXPECT_TRUE(std::holds_alternative<base::files::FileError>(sent.error()));
  const auto after = this->row(1, "microphone.caf");
  EXPECT_EQ(after->state, State::sending);  // not the service's fault: left as last written
  // The parts sealed before the cut went, whole; nothing past it was put, and the count is theirs.
  EXPECT_EQ(bodySizes(), (std::vector<std::int64_t>{114, 38, 38}));
  EXPECT_EQ(after->partsDone, 3);
}

TEST_F(RecordingFileUploadTest, ADeletionWrittenWhileTheFileWasSentStays) {
  partSize_ = 10;
  const auto row = trackOf(45);
  service_->onPut = [&](std::int64_t part) {
    if (part != 1) return;
    // Reads the row as stored at that moment, so only the deletion is added to what the upload has
    // written so far.
    auto deleted = *this->row(1, "microphone.caf");
    deleted.isDeleted = true;
    ASSERT_EQ(store_->sync().putRecordingFile(deleted, marlowgate::Timestamp{}), RecordStore::Outcome::done);
  };
  ASSERT_TRUE(send(row));
  const auto after = this->row(1, "microphone.caf");
  // The writes after part 1 must not put back isDeleted from the copy send() was given, or the
  // deletion would be lost.
  EXPECT_TRUE(after->isDeleted);
  EXPECT_EQ(after->state, State::sent);
}

TEST_F(RecordingFileUploadTest, WithoutItsRecordDetailsOrFileNothingIsSentOrWritten) {
  struct Case {
    const char* name;
    // Changes either the folder on disk or the row passed to send(), never the stored row.
    std::function<void(const std::filesystem::path& folder, RecordingFileRow&)> change;
  };
  const std::vector<Case> cases{
      {"the file is gone",
       [](const auto& folder, RecordingFileRow&) { (void)base::files::removeItem(folder / "microphone.caf"); }},
      {"the details are gone",
       [](const auto& folder, RecordingFileRow&) { (void)base::files::removeItem(folder / "details.json"); }},
      {"no such record", [](const auto&, RecordingFileRow& asked) { asked.recordID = syncID(77); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    const auto row = trackOf(10);
    auto asked = row;
    c.change(root_ / "Recordings" / "record 1", asked);
    const auto before = this->row(1, "microphone.caf");
    ASSERT_TRUE(send(asked));
    EXPECT_TRUE(service_->callWords().empty());
    // Compares the whole row: a missing file isn't recorded as a failure either, and send()
    // returns success.
    EXPECT_EQ(this->row(1, "microphone.caf"), before);
  }
}

TEST(RecordingFileKeyTest, OneUploadOneKeyAndTheKeyIsHKDFOfTheAccountKey) {
  const auto account = AccountKey{*SymmetricKey::fromBytes(base::Bytes(32, 0x0b))};
  // Given in upper case while the expected salt and label below are in lower case, so the test
  // also fixes the case of the text that goes into the key.
  const auto upload = *base::UUID::fromText("6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
  const auto file = *base::UUID::fromText("886313E1-3B8A-5372-9B90-0C9AEE199E5D");
  const auto key = RecordingFileKey::derive(account, upload, file);
  EXPECT_EQ(key, RecordingFileKey::derive(account, upload, file));
  EXPECT_NE(key, RecordingFileKey::derive(account, base::UUID::random(), file));
  EXPECT_NE(key, RecordingFileKey::derive(account, upload, base::UUID::random()));
  // Salted with the upload id's lower-case text, bound to the label and the file id's.
  const auto expected = KeyDerivation::hkdfSHA256(
      account.bytes(), base::bytesOf("6ba7b810-9dad-11d1-80b4-00c04fd430c8"),
      base::bytesOf("tallowmere/recording-file-key/v1|886313e1-3b8a-5372-9b90-0c9aee199e5d"), 32);
  EXPECT_TRUE(std::ranges::equal(key.view(), expected));
}

}  // namespace
}  // namespace tallowmere::synctest
