#pragma once

// Two accounts on the service double, Ada sending and Bob receiving, with Bob's record store and
// a pass run over the double for the receiving steps: what the pass gives its steps (the signed-in
// call, the key pair, the partners file and its edits, the unanswered claims), done as the service
// double answers it, with every deletion batch and share-ledger note kept for the test to read.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/Files.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Account/ShareKeyPair.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesObjects.hpp"
#include "core/Shares/ClaimedShareWriter.hpp"
#include "core/Shares/SharesPassRun.hpp"
#include "core/Shares/SharesSetup.hpp"
#include "core/Sharing/ShareCopy.hpp"
#include "core/Sharing/ShareTransfer.hpp"
#include "core/Sharing/StandingShareKeyWrap.hpp"
#include "core/Sharing/tests/ShareRecordFolder.hpp"
#include "core/Store/Rows/RecordRow.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Shares/RecordReceived.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Store/tests/StoreFixture.hpp"
#include "core/Transcript/TranscriptStore.hpp"
#include "packages/formats/VersionedFile.hpp"
#include "packages/logging/Log.hpp"
#include "packages/logging/SystemLog.hpp"

namespace tallowmere::receivingtest {

// An account of the double with real keys: its account key, its sharing key pair (published, the
// private half sealed), and a signed-in session.
struct ReceivingAccount {
  std::string email;
  base::UUID id;
  AccountKey key;
  ShareKeyPair pair;
  std::string token;

  std::string publicKeyText() const { return Wire::base64url(pair.publicKey()); }
};

inline ReceivingAccount receivingSignUp(FakeService& service, const std::string& email) {
  ReceivingAccount account{email, base::UUID::random(), AccountKey::make(), ShareKeyPair::make(), {}};
  auto challenge = service.account().signUpStart(email);
  EXPECT_TRUE(challenge);
  SignUpRequest request;
  request.challengeID = challenge.value_or(base::UUID{});
  request.code = service.account().latestCode(email).value_or("");
  request.accountID = account.id;
  request.passwordSalt = base::bytesOf("password salt 16b");
  request.kdf = KDFParameters::standard();
  request.signInSecret = base::bytesOf("sign-in secret of " + email);
  request.passwordCopy =
      KeyCopy{base::bytesOf("ciphertext"), base::bytesOf("nonce"), KDFParameters::standard(), base::bytesOf("salt")};
  request.recoveryCopy = request.passwordCopy;
  request.recoverySecret = base::bytesOf("recovery secret of " + email);
  request.publicKey = base::Bytes(account.pair.publicKey().begin(), account.pair.publicKey().end());
  request.privateKeyCopy = *account.pair.sealPrivateKey(account.key, account.id);
  request.device =
      ServiceDevice{base::UUID::random(), "linux", base::UUID::random(), base::UUID::random(), std::nullopt};
  auto session = service.account().signUpComplete(request);
  EXPECT_TRUE(session);
  account.token = session ? session->accessToken : "";
  return account;
}

class ReceivingSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// Each line as "category code" followed by " key=value" for its values, in order.
class ReceivingLines {
 public:
  std::vector<std::string> lines() {
    std::lock_guard guard(mutex_);
    return lines_;
  }
  std::shared_ptr<marlowgate::Log> log() {
    return std::make_shared<marlowgate::Log>(
        marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; },
        [this](const marlowgate::LogLine& line) {
          std::lock_guard guard(mutex_);
          lines_.push_back(line.category + " " + line.text());
        },
        std::make_shared<ReceivingSystemLog>());
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// A folder of the world's own under the temporary folder, gone with it. Header-only, so the
// front's tests (outside core's test program) can make a world too.
class ReceivingFolder {
 public:
  ReceivingFolder() {
    char pattern[] = "/tmp/tallowmere-receiving-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~ReceivingFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ReceivingFolder(const ReceivingFolder&) = delete;
  ReceivingFolder& operator=(const ReceivingFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// What the pass gives its steps, done over the double for one account.
class DoublePassRun final : public SharesPassRun {
 public:
  using SharesPassRun::call;

  explicit DoublePassRun(SharesSetup setup) : setup_(std::move(setup)) {}

  const SharesSetup& setup() const override { return setup_; }
  marlowgate::Timestamp nowStamp() const override { return setup_.now(); }
  ServiceDone call(const SharesSetup::Body& body) override { return setup_.authorize(body); }

  SharesResult<ShareKeyPair> sharePair() override {
    ++pairReads;
    auto keys = call<ServiceKeys>([&](const std::string& token) { return setup_.service->account().keys(token); });
    if (!keys) return std::unexpected(keys.error());
    if (!keys->privateKeyCopy) return std::unexpected(ShareRefusal::unreadable);
    auto opened = ShareKeyPair::open(*keys->privateKeyCopy, setup_.accountKey, setup_.accountID);
    if (!opened) return std::unexpected(ShareRefusal::unreadable);
    return *opened;
  }
  SharesResult<PartnersRead> readPartners() override {
    ++partnersReads;
    auto row = call<PartnersRow>([&](const std::string& token) { return setup_.service->shares().partners(token); });
    if (!row) return std::unexpected(row.error());
    if (!row->sealed) return PartnersRead{PartnersFile(), row->revision};
    auto opened = PartnersFile::open(*row->sealed, setup_.accountKey, setup_.accountID, row->revision);
    if (!opened) return std::unexpected(ShareRefusal::unreadable);
    return PartnersRead{*opened, row->revision};
  }
  SharesResult<PartnersFile> changePartners(const PartnersEdit& edit) override {
    auto read = readPartners();
    if (!read) return std::unexpected(read.error());
    if (auto edited = edit(read->file); !edited) return std::unexpected(edited.error());
    auto sealed = read->file.seal(setup_.accountKey, setup_.accountID, read->revision + 1);
    if (!sealed) return std::unexpected(ShareRefusal::unreadable);
    auto written = call<std::int64_t>([&](const std::string& token) {
      return setup_.service->shares().writePartners(token, *sealed, read->revision);
    });
    if (!written) return std::unexpected(written.error());
    return read->file;
  }
  SharesDone changeAgreementRecord(const base::UUID& accountID, const AgreementEdit& edit) override {
    auto written = changePartners([&](PartnersFile& file) -> SharesDone {
      for (auto& partner : file.partners)
        if (partner.accountID == accountID) {
          auto agreement = partner.agreement.value_or(PartnersAgreement{});
          edit(agreement);
          partner.agreement = agreement;
          break;
        }
      return {};
    });
    if (!written) return std::unexpected(written.error());
    return {};
  }
  SharesDone deleteHere(const std::vector<SharedDeletion>& deletions, SharesPassOutcome&) override {
    deletionBatches.push_back(deletions);
    return {};
  }
  void recordStandingShare(const ShareRow& share, std::optional<std::int64_t>) override {
    standingRecorded.push_back(share.id);
  }

  std::map<base::UUID, UnansweredClaim> unansweredClaims() const override { return unanswered; }
  void setUnansweredClaim(const base::UUID& shareID, const UnansweredClaim& claim) override {
    unanswered.insert_or_assign(shareID, claim);
  }
  void dropUnansweredClaim(const base::UUID& shareID) override { unanswered.erase(shareID); }
  std::map<base::UUID, RefusedCopy> refusedCopies() const override { return refused; }
  void setRefusedCopy(const base::UUID& shareID, const RefusedCopy& copy) override {
    refused.insert_or_assign(shareID, copy);
  }
  void dropRefusedCopy(const base::UUID& shareID) override { refused.erase(shareID); }

  std::map<base::UUID, UnansweredClaim> unanswered;
  std::map<base::UUID, RefusedCopy> refused;
  std::vector<std::vector<SharedDeletion>> deletionBatches;
  std::vector<base::UUID> standingRecorded;
  int pairReads = 0;
  int partnersReads = 0;

 private:
  SharesSetup setup_;
};

// Ada and Bob on one double; Bob's store, log and pass run. Ada sends, Bob receives. A world is
// whole once made, so a table of cases makes a fresh one for each.
class ReceivingWorld {
 public:
  ReceivingWorld() {
    auto opening = RecordStore::open(folder.path() / "record-store.sqlite", testing::storeDevice, storeLog, clock);
    EXPECT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
    if (auto* ready = std::get_if<RecordStore::Ready>(&opening)) store = ready->store;
    run = std::make_unique<DoublePassRun>(setupOf(bob, store));
  }
  ReceivingWorld(const ReceivingWorld&) = delete;
  ReceivingWorld& operator=(const ReceivingWorld&) = delete;

  SharesSetup setupOf(const ReceivingAccount& account, std::shared_ptr<RecordStore> accountStore) {
    SharesSetup setup;
    setup.store = std::move(accountStore);
    setup.service = service;
    setup.accountID = account.id;
    setup.accountKey = account.key;
    const std::string token = account.token;
    setup.authorize = [token](const SharesSetup::Body& body) { return body(token); };
    setup.syncOn = [this] { return syncOn; };
    setup.senderName = [name = account.email] { return name; };
    setup.userID = account.id;
    setup.log = lines.log();
    setup.clock = clock;
    setup.claimsRead = [this](const std::map<base::UUID, base::UUID>& map) { claimsRead.push_back(map); };
    return setup;
  }

  // The partners file the account keeps on the service, written over whatever it held.
  void writePartners(const ReceivingAccount& account, const PartnersFile& file) {
    auto row = service->shares().partners(account.token);
    ASSERT_TRUE(row);
    auto sealed = file.seal(account.key, account.id, row->revision + 1);
    ASSERT_TRUE(sealed);
    ASSERT_TRUE(service->shares().writePartners(account.token, *sealed, row->revision));
  }
  // `partner` pinned in the account's file, with an agreement in which both gave their word.
  static PartnersFile::Partner pinnedPartner(const ReceivingAccount& partner, bool bothWords = true) {
    PartnersFile::Partner entry;
    entry.accountID = partner.id;
    entry.publicKey = partner.publicKeyText();
    entry.name = partner.email;
    entry.pinnedAt = testing::at(1000);
    entry.viaShareID = base::UUID::random();
    PartnersAgreement agreement;
    agreement.asks = std::vector<PartnersAgreement::Ask>{
        {base::UUID::random(), PartnersAgreement::Ask::Kind::record, "proof", testing::at(1000)}};
    if (bothWords) agreement.otherAgreedAt = testing::at(1001);
    entry.agreement = agreement;
    return entry;
  }
  // Bob pins Ada with every-meeting sharing on, and the service holds the agreement as on.
  void bobSharesWithAda() {
    writePartners(bob, PartnersFile({pinnedPartner(ada)}));
    agreeOnTheService(ada);
  }
  // The service holds every-meeting sharing between the sender and Bob as on.
  void agreeOnTheService(const ReceivingAccount& from) {
    service->seed([&](RulesTables&, RulesDataTables& data) {
      RulesAgreement agreement;
      agreement.id = base::UUID::random();
      agreement.firstAccount = from.id;
      agreement.secondAccount = bob.id;
      agreement.state = RulesAgreementState::on;
      data.agreementsByPair[pairKey(from.id, bob.id)] = agreement;
    });
  }

  struct Sent {
    base::UUID shareID;
    ShareKey key;
  };
  // A standing share of a record of `from`, as its pass sends it to Bob: sealed, the key wrapped
  // for Bob's published key, uploaded and committed. `sender` is what the copy says of its sender.
  Sent sendStanding(int images = 0) { return sendStandingFrom(ada, std::nullopt, images); }
  Sent sendStandingFrom(const ReceivingAccount& from, std::optional<ShareManifest::Sender> sender = std::nullopt,
                        int images = 0) {
    // The sender's record folder, as its pass reads it to make the copy.
    ReceivingFolder sending;
    const auto record = writeRecordFolder(sending.path(), images);
    // The service lists incoming shares by their moment of creation: one second apart, in order.
    clock->advance(std::chrono::seconds(1));
    Sent sent{base::UUID::random(), ShareKey::make()};
    auto copy = ShareCopy::make(record, images > 0, ShareKind::standing,
                                sender.value_or(ShareManifest::Sender{from.id, from.publicKeyText(), from.email}),
                                false, from.id, testing::at(2000), sent.shareID, sent.key);
    EXPECT_TRUE(copy);
    if (!copy) return sent;
    auto uploaded = ShareTransfer::upload(*copy, *service, from.token, bob.id, wrapFor(from, bob, sent));
    EXPECT_TRUE(uploaded);
    return sent;
  }
  // A finished record's folder at `path` (details with `images` pictures, a completed
  // transcript), and the row that points at it.
  static RecordRow writeRecordFolder(const std::filesystem::path& path, int images = 0) {
    std::filesystem::create_directories(path / "images");
    RecordRow record;
    record.id = sharingtest::recordOfFolder;
    record.folderPath = path.string();
    record.state = RecordRow::State::named;
    auto details = sharingtest::fullDetails();
    for (int i = 1; i <= images; ++i) {
      details.images.push_back(sharingtest::shareImage(i, "image" + std::to_string(i) + ".png"));
      EXPECT_TRUE(base::files::writeAtomically(path / "images" / ("image" + std::to_string(i) + ".png"),
                                               base::bytesOf("image " + std::to_string(i)),
                                               base::files::Durability::ordinary));
    }
    EXPECT_TRUE(marlowgate::VersionedFile::write(details, path / "details.json", FileKinds::detailsKind(details),
                                                 sharingtest::detailsUser));
    EXPECT_TRUE(marlowgate::VersionedFile::write(sharingtest::sharedTranscript(true), path / TranscriptStore::fileName,
                                                 FileKinds::transcript(), sharingtest::detailsUser));
    return record;
  }
  // A finished record of Bob's own in his store, its folder under the world's, ready to share.
  RecordRow putOwnRecord() {
    auto record = writeRecordFolder(folder.path() / "Recordings" / "own");
    record.createdAt = record.updatedAt = record.startedAt = record.detailsUpdatedAt = testing::at(1000);
    record.deviceID = testing::storeDevice;
    record.title = "Planning";
    EXPECT_EQ(store->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = RecordRows::insertRecord(db, record); !done) return std::unexpected(done.error());
      return false;
    }),
              RecordStore::Outcome::done);
    return record;
  }
  // The share's key as `from` wraps it for `to`.
  static base::Bytes wrapFor(const ReceivingAccount& from, const ReceivingAccount& to, const Sent& sent) {
    auto wrapped = StandingShareKeyWrap::wrap(sent.key, from.id, from.pair, to.id, to.pair.publicKey(), sent.shareID,
                                              ShareKeyPair::make(), AESGCM::randomNonce());
    EXPECT_TRUE(wrapped);
    return wrapped ? base::Bytes(wrapped->begin(), wrapped->end()) : base::Bytes{};
  }
  // A live record in Bob's store received every meeting through the share, as record sync brings
  // it down from its objects.
  void putReceivedRecord(const base::UUID& recordID, const base::UUID& shareID, const base::UUID& from,
                         bool deleted = false) {
    RecordRow row;
    if (deleted) row.deletedAt = testing::at(1100);
    row.id = recordID;
    row.createdAt = row.updatedAt = row.startedAt = row.detailsUpdatedAt = testing::at(1000);
    row.deviceID = testing::storeDevice;
    row.folderPath = (folder.path() / "Recordings" / recordID.text()).string();
    row.title = "Received";
    row.state = RecordRow::State::named;
    ASSERT_EQ(store->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = RecordRows::insertRecord(db, row); !done) return std::unexpected(done.error());
      return false;
    }),
              RecordStore::Outcome::done);
    ASSERT_EQ(store->shares().setReceived(RecordReceived{shareID, from, testing::at(1000), ReceivedHow::ongoing, "Ada"},
                                          recordID, "Ada"),
              RecordStore::Outcome::done);
    // Its folder, as record sync wrote it from the received details.
    auto details = sharingtest::fullDetails();
    details.id = recordID;
    details.received =
        RecordingDetails::Received{"Ada", testing::at(1000), RecordingDetails::Received::How::ongoing, shareID, from};
    std::filesystem::create_directories(row.folder());
    ASSERT_TRUE(marlowgate::VersionedFile::write(details, row.folder() / "details.json",
                                                 FileKinds::detailsKind(details), bob.id));
  }
  // A transcript and a details object of the record on the service, as an earlier claim left them.
  std::vector<UnansweredClaim::Written> uploadedFor(const base::UUID& recordID) {
    ClaimedShareWriter writer(*run);
    std::vector<UnansweredClaim::Written> written;
    for (auto kind : {SyncObjectKind::transcript, SyncObjectKind::details}) {
      auto revision =
          writer.uploadOwn(kind, recordID, recordID, "sealed", 1, base::Bytes(100, 7), testing::at(1300).text());
      EXPECT_TRUE(revision);
      written.push_back({kind, recordID, revision.value_or(0)});
    }
    return written;
  }
  // A person of Bob's library (kept as it is when there already).
  void putPerson(const base::UUID& personID, const std::string& name) {
    if (std::ranges::any_of(store->people(), [&](const PersonRow& known) { return known.id == personID; })) return;
    PersonRow person;
    person.id = personID;
    person.createdAt = person.updatedAt = testing::at(900);
    person.deviceID = testing::storeDevice;
    person.name = name;
    person.nameKey = name;
    ASSERT_EQ(store->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      if (auto done = RecordRows::insertPerson(db, person); !done) return std::unexpected(done.error());
      return false;
    }),
              RecordStore::Outcome::done);
  }
  // A share Bob made of one of his records, as his store holds it.
  ShareRow putShareRow(ShareKind kind, ShareState state, const std::optional<base::UUID>& personID = std::nullopt) {
    ShareRow row;
    row.id = base::UUID::random();
    row.recordID = base::UUID::random();
    row.personID = personID;
    row.kind = kind;
    row.state = state;
    if (kind == ShareKind::link) row.key = ShareKey::make().base64url();
    row.createdAt = testing::at(1500);
    EXPECT_EQ(store->shares().putShare(row, testing::at(1500)), RecordStore::Outcome::done);
    return *store->shares().share(row.id);
  }
  // The service's share of Bob's row, as it stands there.
  RulesShare sentShareOf(const ShareRow& row, RulesShareState state) {
    RulesShare share;
    share.id = row.id;
    share.kind = row.kind;
    share.senderAccountID = bob.id;
    share.senderRecordID = row.recordID;
    share.recipientAccountID = row.kind == ShareKind::standing ? std::optional(ada.id) : std::nullopt;
    share.state = state;
    share.committed = true;
    share.createdAt = clock->now();
    if (state == RulesShareState::claimed) {
      share.claimedAt = clock->now() - std::chrono::seconds(30);
      share.claimedByAccountID = ada.id;
      share.claimedRecordID = base::UUID::random();
    }
    return share;
  }
  void putServiceShare(const RulesShare& share) {
    service->seed([&](RulesTables&, RulesDataTables& data) { data.sharesByID.insert_or_assign(share.id, share); });
  }
  // Changes what the service holds of the share.
  void changeShare(const base::UUID& shareID, const std::function<void(RulesShare&)>& change) {
    service->seed([&](RulesTables&, RulesDataTables& data) { change(data.sharesByID.at(shareID)); });
  }
  // The requests the double took since `from` (an index into its log), as "METHOD path".
  std::vector<std::string> requestsSince(std::size_t from) {
    std::vector<std::string> out;
    const auto all = service->requests();
    for (std::size_t i = from; i < all.size(); ++i) out.push_back(all[i].method + " " + all[i].path);
    return out;
  }

  // The double's share as it stands.
  RulesShare serviceShare(const base::UUID& shareID) { return service->snapshot().data.sharesByID.at(shareID); }
  // Bob's live details objects on the service.
  std::vector<SyncObjectRow> bobsObjects(SyncObjectKind kind) {
    std::vector<SyncObjectRow> rows;
    for (const auto& row : service->objects().objectRows(bob.email))
      if (row.kind == kind && !row.deletedAt) rows.push_back(row);
    return rows;
  }
  std::vector<std::string> sharingLines() {
    std::vector<std::string> out;
    for (const auto& line : lines.lines())
      if (line.starts_with("sharing ")) out.push_back(line.substr(8));
    return out;
  }

  ReceivingFolder folder;
  std::shared_ptr<testing::MemoryStoreLog> storeLog = std::make_shared<testing::MemoryStoreLog>();
  std::shared_ptr<base::ManualClock> clock = std::make_shared<base::ManualClock>();
  std::shared_ptr<FakeService> service = std::make_shared<FakeService>([clock = clock] { return clock->now(); });
  std::shared_ptr<RecordStore> store;
  ReceivingLines lines;
  ReceivingAccount ada = receivingSignUp(*service, "ada@example.com");
  ReceivingAccount bob = receivingSignUp(*service, "bob@example.com");
  bool syncOn = true;
  std::vector<std::map<base::UUID, base::UUID>> claimsRead;
  std::unique_ptr<DoublePassRun> run;
};

class ReceivingTest : public ::testing::Test, public ReceivingWorld {};

}  // namespace tallowmere::receivingtest
