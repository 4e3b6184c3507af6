/*
 * Lets a test run several accounts against one service double, so that what one account's pass
 * sends can be read by another's. account() signs an account up, opens its store and then builds
 * its SharesPass from setupFor(), whose callbacks collect what the pass reports in a SharesHeard
 * under a mutex. makeRecord() writes a record's files and applies them to the store, while
 * personFor() and pin() make one account known to another. The accounts share the clock, the log
 * and one temporary folder, and TearDown lets go of passes and stores before it removes that
 * folder.
 */
#pragma once

// Accounts of the service double in memory, each with a real share key pair sealed under its
// account key, a data folder, a record store and a sharing pass: what one sends, the double holds.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/Base64.hpp"
#include "base/FileLocks.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/OwnWrites.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Recordings/SystemTrash.hpp"
#include "core/ServiceDouble/tests/DoubleFixture.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Store/Folders/RecordFileApplier.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/PersonSharing.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Sync/tests/SyncEngineFixture.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere::sharestest {

// Gives a fixed id for a number by zero-padding it into the last group: 7 ends in 000000000007.
// The 37 characters are 36 of text and the closing null. The number must not be negative, as a
// minus sign would break the id's form.
inline base::UUID sharesID(int n) {
  char text[37];
  std::snprintf(text, sizeof text, "5A000000-0000-4000-8000-%012d", n);
  return *base::UUID::fromText(text);
}

// What one account's pass handed to its application: events, ledger records, agreements.
struct SharesHeard {
  // Guards the lists below. The callbacks take it to append; a test that reads agreements or
  // standingConsents directly must take it as well.
  std::mutex mutex;
  std::vector<std::string> events;
  std::vector<marlowgate::ShareRecord> ledger;
  // One entry for each time the pass handed a list over, so the last entry is the current view,
  // and it may itself be empty.
  std::vector<std::vector<SharingAgreement>> agreements;
  std::vector<std::pair<bool, marlowgate::ChangedBy>> standingConsents;

  // Returns a copy made under the lock, so the caller can search it while a pass goes on
  // appending.
  std::vector<std::string> eventNames() {
    std::lock_guard guard(mutex);
    return events;
  }
  std::vector<marlowgate::ShareRecord> ledgerRecords() {
    std::lock_guard guard(mutex);
    return ledger;
  }
};

struct SharesAccount {
  std::string email;
  base::UUID accountID;
  std::string token;
  AccountKey accountKey = AccountKey::make();
  ShareKeyPair pair = ShareKeyPair::make();
  std::filesystem::path data;
  std::unique_ptr<OwnWrites> ownWrites;
  base::FileLocks locks;
  std::shared_ptr<RecordStore> store;
  std::shared_ptr<TranscriptStore> transcripts;
  std::shared_ptr<RecordFileApplier> applier;
  std::shared_ptr<SystemTrash> trash;
  // The switches are shared pointers because the pass's callbacks hold the same ones: a test can
  // flip a switch after the pass is built and the next call sees it.
  std::shared_ptr<std::atomic<bool>> sharingAllowed = std::make_shared<std::atomic<bool>>(true);
  std::shared_ptr<std::atomic<bool>> standingAllowed = std::make_shared<std::atomic<bool>>(true);
  std::shared_ptr<std::atomic<bool>> syncOn = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<SharesHeard> heard = std::make_shared<SharesHeard>();
  std::unique_ptr<SharesPass> pass;

  std::filesystem::path recordings() const { return data / "Recordings"; }
  // The text form of the key that personFor() and pin() store for a partner: base64url without
  // padding.
  std::string publicKeyText() const {
    return base::base64::encode(pair.publicKey(), base::base64::Alphabet::urlSafe, base::base64::Padding::without);
  }
};

class SharesTest : public testing::DoubleTest {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array and
    // not a string constant. Each test gets a folder of its own.
    char pattern[] = "/tmp/tallowmere-shares-XXXXXX";
    root_ = ::mkdtemp(pattern);
  }
  void TearDown() override {
    for (auto& account : accounts_) {
      // The pass and the applier each hold the store, so they go first; only then does the last
      // reset here give up the fixture's hold on the database, before its folder is removed.
      account->pass.reset();
      account->applier.reset();
      account->store.reset();
    }
    std::filesystem::remove_all(root_);
  }

  // A new account signed up on the double with a real share key pair, and its pass.
  SharesAccount& account(const std::string& name) {
    // Each account lives behind its own pointer, so the returned reference stays good when a later
    // call makes the vector grow.
    auto& made = *accounts_.emplace_back(std::make_unique<SharesAccount>());
    made.email = name + "@example.com";
    auto challenge = service->account().signUpStart(made.email);
    auto code = service->account().latestCode(made.email);
    // A failed start or missing code falls back to an empty value, so the sign-up is still tried
    // and the expectation below reports the failure without a crash here.
    auto request = signUpRequest(challenge.value_or(base::UUID{}), code.value_or(""), made.email, device());
    // Puts the account's own key pair into the request, so that what other accounts seal for this
    // public key can be opened with the private key held here.
    request.publicKey = base::Bytes(made.pair.publicKey().begin(), made.pair.publicKey().end());
    // Sealed for the id in the request, which is also the id the account keeps afterwards; another
    // id here would not match the account.
    request.privateKeyCopy = *made.pair.sealPrivateKey(made.accountKey, request.accountID);
    auto session = service->account().signUpComplete(request);
    EXPECT_TRUE(session.has_value());
    made.accountID = request.accountID;
    made.token = session ? session->accessToken : "";
    made.data = root_ / name;
    std::filesystem::create_directories(made.recordings());
    made.ownWrites = std::make_unique<OwnWrites>(clock);
    auto opening = RecordStore::open(made.data / "store.sqlite", base::UUID::random(),
                                     std::make_shared<synctest::QuietSyncStoreLog>(), clock_);
    EXPECT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
    made.store = std::get<RecordStore::Ready>(opening).store;
    made.transcripts = std::make_shared<TranscriptStore>(*made.ownWrites, clock, made.locks);
    made.applier = std::make_shared<RecordFileApplier>(made.store, *made.ownWrites, clock_, *made.transcripts);
    made.trash = std::make_shared<SystemTrash>(made.data / "Trash", [this] { return clock.now(); });
    // Built last, because setupFor() copies the store, trash, id, key and token as they stand at
    // this moment.
    made.pass = std::make_unique<SharesPass>(setupFor(made));
    return made;
  }

  SharesSetup setupFor(SharesAccount& account) {
    SharesSetup setup;
    setup.store = account.store;
    setup.service = service;
    setup.accountID = account.accountID;
    setup.accountKey = account.accountKey;
    // Runs the body at once with the token from the sign-up; the token is copied, so changing it
    // on the account later does not reach the pass.
    setup.authorize = [token = account.token](const SharesSetup::Body& body) { return body(token); };
    // Read on each call and not once at setup, which is what makes flipping the switch in mid-test
    // work.
    setup.sharingAllowed = [allowed = account.sharingAllowed] { return allowed->load(); };
    setup.standingAllowed = [allowed = account.standingAllowed] { return allowed->load(); };
    setup.syncOn = [on = account.syncOn] { return on->load(); };
    // The callbacks share ownership of the collector and do not refer to the account, so it lives
    // as long as any of them.
    const auto heard = account.heard;
    setup.record = [heard](const TallowmereEvent& event) {
      std::lock_guard guard(heard->mutex);
      heard->events.emplace_back(event.name().text());
    };
    setup.shareRecorded = [heard](const marlowgate::ShareRecord& record) {
      std::lock_guard guard(heard->mutex);
      heard->ledger.push_back(record);
    };
    setup.agreementsRead = [heard](const std::vector<SharingAgreement>& agreements) {
      std::lock_guard guard(heard->mutex);
      heard->agreements.push_back(agreements);
    };
    setup.standingConsent = [heard](bool on, marlowgate::ChangedBy by) {
      std::lock_guard guard(heard->mutex);
      heard->standingConsents.emplace_back(on, by);
    };
    setup.trash = account.trash;
    setup.log = log_;
    setup.clock = clock_;
    setup.senderName = [name = account.email] { return name; };
    setup.userID = sharesID(900);
    return setup;
  }

  // A finished record of the account: details with the given images, a transcript whose run is
  // complete (or not), both applied to its store.
  base::UUID makeRecord(SharesAccount& account, int n, int images = 0, bool final = true) {
    const auto folder = account.recordings() / ("record " + std::to_string(n));
    std::filesystem::create_directories(folder / "images");
    RecordingDetails details;
    details.id = sharesID(n);
    details.createdAt = details.startedAt = details.updatedAt = marlowgate::Timestamp::inLocalZone(clock.now());
    details.state = RecordingDetails::State::finished;
    details.title = "Planning " + std::to_string(n);
    for (int image = 0; image < images; ++image) {
      RecordingDetails::Image entry;
      // Image ids follow from the record's number: image 1 of record 2 is sharesID(201). A record
      // needs fewer than 100 images, since image 100 of record 1 would get the id of image 0 of
      // record 2.
      entry.id = sharesID(n * 100 + image);
      entry.fileName = "image-" + std::to_string(image) + ".png";
      entry.createdAt = details.createdAt;
      details.images.push_back(entry);
      EXPECT_TRUE(base::files::writeAtomically(folder / "images" / entry.fileName,
                                               std::string_view("png bytes " + std::to_string(image))));
    }
    auto text = marlowgate::VersionedFile::encode(details, FileKinds::recordingDetails(), sharesID(99));
    EXPECT_TRUE(text);
    EXPECT_TRUE(base::files::writeAtomically(folder / "details.json", text.value_or("")));
    // The details go into the store before the transcript, which refers to the record by its id.
    account.applier->applyFileWritten({RecordFileApplier::FileChange::Details{details, folder}}, std::nullopt);
    Transcript transcript;
    transcript.id = base::UUID::random();
    transcript.createdAt = transcript.updatedAt = details.createdAt;
    transcript.recordingID = details.id;
    transcript.resultID = base::UUID::random();
    transcript.run.model = "model";
    transcript.run.startedAt = details.createdAt;
    // The completion moment is what marks a run as complete; with final false it stays unset and
    // the rest of the transcript is the same.
    if (final) transcript.run.completedAt = details.createdAt;
    EXPECT_TRUE(account.transcripts->write(transcript, folder, sharesID(99)));
    account.applier->applyFileWritten({RecordFileApplier::FileChange::TranscriptFile{transcript, folder}},
                                      std::nullopt);
    return details.id;
  }

  // The partner as a person of the account's library, pinned, with every-meeting sharing in
  // `state`, and linked as a speaker of the given records.
  base::UUID personFor(SharesAccount& account, const SharesAccount& partner, std::optional<SharingState> state,
                       const std::vector<base::UUID>& speakerOf = {}) {
    const auto now = marlowgate::Timestamp::inLocalZone(clock.now());
    auto person = account.store->persons().findOrMakePerson(partner.email, now);
    EXPECT_TRUE(person);
    // The failure is already noted above; returning an empty id avoids reading through a person
    // that is not there.
    if (!person) return base::UUID{};
    // An empty state means the partner is pinned with no word yet on every-meeting sharing.
    PersonSharing sharing{partner.accountID, partner.publicKeyText(), now, state, std::nullopt};
    EXPECT_EQ(account.store->shares().setSharing(sharing, person->id, now), RecordStore::Outcome::done);
    for (const auto& record : speakerOf)
      EXPECT_EQ(account.store->persons().link(person->id, record, RecordPersonLink::Role::speaker, std::nullopt,
                                              std::nullopt, now),
                RecordStore::Outcome::done);
    return person->id;
  }

  // The partner in the owner's partners file and as a person of the owner's library.
  base::UUID pin(SharesAccount& owner, const SharesAccount& partner) {
    // The person comes first because the partners file's entry lists that person's id.
    const auto person = personFor(owner, partner, std::nullopt);
    PartnersFile::Partner entry;
    entry.accountID = partner.accountID;
    entry.publicKey = partner.publicKeyText();
    entry.name = partner.email;
    entry.personIDs = {person};
    entry.pinnedAt = marlowgate::Timestamp::inLocalZone(clock.now());
    entry.viaShareID = base::UUID::random();
    // The edit goes through the owner's pass, so the double receives the partners file sealed and
    // stored as any other edit would be. A pin the file does not take ends the edit with an error,
    // which the expectation catches.
    EXPECT_TRUE(owner.pass->changePartners([&](PartnersFile& file) -> SharesDone {
      if (!file.pin(entry)) return std::unexpected(ShareRefusal::unreadable);
      return {};
    }));
    return person;
  }

  std::vector<std::string> logCodes() { return kept_.codes(); }

  std::filesystem::path root_;
  // Points at the fixture's own clock without owning it: the empty owner means nothing is deleted
  // when the last copy goes. Whatever holds it must therefore not outlive the fixture.
  std::shared_ptr<base::ManualClock> clock_{std::shared_ptr<base::ManualClock>{}, &clock};
  // Must stay declared before log_, which is built from it. It serves all accounts, so a test that
  // counts codes counts those of every pass.
  synctest::KeptSyncLines kept_;
  std::shared_ptr<marlowgate::Log> log_ = kept_.log();
  // Declared last and so destroyed first, while the log and the clock the accounts use still
  // exist.
  std::vector<std::unique_ptr<SharesAccount>> accounts_;
};

}  // namespace tallowmere::sharestest
