// A share link on tallowmere-service, the program: the page the link opens (a fixed document under
// a strict policy, whatever the path holds), the claims of a link share (who may claim it, and
// what a second claim gets), and a road of two accounts on three computers: Ada shares a record
// from her first computer, Bob opens the link, claims it as his own and his computer lists it, and
// Ada's second computer sees whom it went to.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/Account/AESGCM.hpp"
#include "core/Account/LowerIDText.hpp"
#include "core/ServiceRules/SharePage.hpp"
#include "core/ServiceRules/SharePageDocuments.hpp"
#include "core/Shares/ClaimedShareWriter.hpp"
#include "core/Shares/ShareReceipt.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Shares/tests/ReceivingFixture.hpp"
#include "core/Sharing/ShareClaimer.hpp"
#include "core/Sharing/ShareLink.hpp"
#include "core/Sharing/ShareReceiver.hpp"
#include "core/Sharing/ShareTransfer.hpp"
#include "core/Sharing/tests/ShareRecordFolder.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Sync/tests/TwoComputers.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"
#include "service/tests/PageInBrowser.hpp"
#include "service/tests/PageInNode.hpp"
#include "service/tests/RawHttps.hpp"
#include "service/tests/ServiceProcess.hpp"

namespace tallowmere::synctest {
namespace {

// An account of the service with real keys: its account key, its sharing key pair (published, the
// private half sealed under the account key), a signed-in session.
struct LinkAccount {
  std::string email;
  base::UUID id = base::UUID::random();
  AccountKey key = AccountKey::make();
  ShareKeyPair pair = ShareKeyPair::make();
  std::string token = {};
};

std::string shareLinkGet(const std::string& path) {
  return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

class ShareLinkOnTheService : public TwoComputersTest {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-link-XXXXXX";
    root_ = ::mkdtemp(pattern);
    process_ = std::make_unique<service::testing::ServiceProcess>(root_ / "service");
    ASSERT_TRUE(process_->start()) << process_->failure;
    client_ = std::shared_ptr<ServiceClient>(std::shared_ptr<ServiceClient>{}, &process_->client());
    for (auto* account : {&ada, &bob, &cleo}) {
      signUp(*account);
      if (HasFatalFailure()) return;
    }
  }
  void TearDown() override {
    TwoComputersTest::TearDown();
    process_.reset();
  }

  void signUp(LinkAccount& account) {
    auto& service = process_->client().account();
    auto challenge = service.signUpStart(account.email);
    ASSERT_TRUE(challenge);
    SignUpRequest request;
    request.challengeID = *challenge;
    request.code = process_->codeFor(account.email);
    request.accountID = account.id;
    request.passwordSalt = base::bytesOf("sixteen byte salt");
    request.kdf = KDFParameters::standard();
    request.signInSecret = signInSecretOf(account.email);
    request.passwordCopy = copyNamed("password copy");
    request.recoveryCopy = copyNamed("recovery copy");
    request.recoverySecret = recoverySecretOf(account.email);
    request.publicKey = base::Bytes(account.pair.publicKey().begin(), account.pair.publicKey().end());
    auto sealedPrivate = account.pair.sealPrivateKey(account.key, account.id);
    ASSERT_TRUE(sealedPrivate);
    request.privateKeyCopy = *sealedPrivate;
    request.device = device();
    auto session = service.signUpComplete(request);
    ASSERT_TRUE(session);
    account.token = session->accessToken;
  }

  // What an account's sharing steps are given, on the program's client.
  SharesSetup sharesSetupOf(const LinkAccount& account, std::shared_ptr<RecordStore> store) {
    SharesSetup setup;
    setup.store = std::move(store);
    setup.service = client_;
    setup.accountID = account.id;
    setup.accountKey = account.key;
    setup.authorize = [token = account.token](const SharesSetup::Body& body) { return body(token); };
    setup.sharingAllowed = [] { return true; };
    setup.syncOn = [] { return true; };
    setup.senderName = [name = account.email] { return name; };
    setup.userID = account.id;
    setup.log = log_;
    setup.clock = clock_;
    return setup;
  }
  // A computer of the account, on the program's client.
  void computerOf(SyncComputer& computer, const std::string& name, const LinkAccount& account,
                  const std::string& token) {
    account_ = account.id;
    accountKey_ = account.key;
    setUp(computer, name, base::UUID::random(), token);
    if (HasFatalFailure()) return;
    auto setup = setupFor(computer);
    setup.service = client_;
    computer.engine = std::make_unique<SyncEngine>(std::move(setup));
  }

  // A committed link share of a record of Ada's, made here and not through her computers.
  // A transcript given replaces the record's own.
  receivingtest::ReceivingWorld::Sent shareOfAdas(int images = 0, const std::optional<Transcript>& transcript = {}) {
    receivingtest::ReceivingFolder folder;
    const auto record = receivingtest::ReceivingWorld::writeRecordFolder(folder.path(), images);
    if (transcript) {
      EXPECT_TRUE(marlowgate::VersionedFile::write(*transcript, folder.path() / TranscriptStore::fileName,
                                                   FileKinds::transcript(), sharingtest::detailsUser));
    }
    receivingtest::ReceivingWorld::Sent sent{base::UUID::random(), ShareKey::make()};
    auto copy = ShareCopy::make(record, images > 0, ShareKind::link,
                                ShareManifest::Sender{ada.id, Wire::base64url(ada.pair.publicKey()), "Ada"}, false,
                                ada.id, tallowmere::testing::at(2000), sent.shareID, sent.key);
    EXPECT_TRUE(copy);
    if (copy) {
      EXPECT_TRUE(ShareTransfer::upload(*copy, *client_, ada.token, std::nullopt, std::nullopt));
    }
    return sent;
  }
  // A details object of the account under the record id, as a claimer's copy puts it up first.
  void putDetailsObject(const LinkAccount& account, const base::UUID& recordID) {
    receivingtest::DoublePassRun run(sharesSetupOf(account, nullptr));
    ClaimedShareWriter writer(run);
    ASSERT_TRUE(writer.uploadOwn(SyncObjectKind::details, recordID, recordID, "sealed", 1, base::Bytes(100, 7),
                                 tallowmere::testing::at(1300).text()));
  }

  std::unique_ptr<service::testing::ServiceProcess> process_;
  std::shared_ptr<ServiceClient> client_;
  LinkAccount ada{"ada@example.org"}, bob{"bob@example.org"}, cleo{"cleo@example.org"};
};

TEST_F(ShareLinkOnTheService, TheLinkOpensOneFixedPageUnderAStrictPolicyWhateverItsPathHolds) {
  const std::string id = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
  struct Case {
    std::string path;
    int status;
    std::string_view document;
    const char* contentType;
  };
  const std::vector<Case> cases{
      {"/s/" + id, 200, SharePage::page, "text/html; charset=utf-8"},
      {"/s/0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D/", 200, SharePage::page, "text/html; charset=utf-8"},
      {"/s/page.js", 200, SharePage::script, "text/javascript; charset=utf-8"},
      {"/s/page.css", 200, SharePage::style, "text/css; charset=utf-8"},
      // Not a share's link: the one fixed document, and nothing of the path in it.
      {"/s/", 404, SharePage::notALink, "text/html; charset=utf-8"},
      {"/s/not-an-id", 404, SharePage::notALink, "text/html; charset=utf-8"},
      {"/s/" + id + "/more", 404, SharePage::notALink, "text/html; charset=utf-8"},
      {"/s/" + id.substr(1), 404, SharePage::notALink, "text/html; charset=utf-8"},
      {"/s/%3Cscript%3Ealert(1)%3C%2Fscript%3E", 404, SharePage::notALink, "text/html; charset=utf-8"},
      {"/s/<img%20src=x%20onerror=alert(1)>", 404, SharePage::notALink, "text/html; charset=utf-8"},
  };
  // The double serves the same page, so a debug build's links open as the service's do.
  auto rules = std::make_shared<FakeService>([] { return std::chrono::system_clock::now(); });
  platform::DoubleFront front{rules};
  for (const auto& c : cases) {
    auto answer = service::testing::rawHttps(process_->port(), shareLinkGet(c.path));
    ASSERT_TRUE(answer) << c.path;
    auto fromDouble = service::testing::rawHttps(front.port(), shareLinkGet(c.path));
    ASSERT_TRUE(fromDouble) << c.path;
    EXPECT_EQ(*fromDouble, *answer) << c.path;
    EXPECT_NE(fromDouble->head.find(SharePage::contentSecurityPolicy), std::string::npos) << c.path;
    EXPECT_EQ(answer->status, c.status) << c.path;
    EXPECT_EQ(answer->body, c.document) << c.path;
    EXPECT_NE(answer->head.find(std::string("Content-Type: ") + c.contentType), std::string::npos) << c.path;
    EXPECT_NE(answer->head.find(std::string("Content-Security-Policy: ") + SharePage::contentSecurityPolicy),
              std::string::npos)
        << c.path;
    for (const char* header : {"Referrer-Policy: no-referrer", "X-Content-Type-Options: nosniff",
                               "X-Frame-Options: DENY", "Cache-Control: no-store"})
      EXPECT_NE(answer->head.find(header), std::string::npos) << c.path << ": " << header;
  }
  // The page runs no script but its own and loads nothing from anywhere else.
  for (const char* inline_ : {"<script>", "onload=", "http://", "https://", "style="})
    EXPECT_EQ(SharePage::page.find(inline_), std::string::npos) << inline_;

  const auto posted = service::testing::rawHttps(
      process_->port(),
      "POST /s/" + id + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 405);
  EXPECT_EQ(posted->body, SharePage::notALink);
}

TEST_F(ShareLinkOnTheService, ALinkShareIsClaimedOnceByAnAccountThatHoldsItsKeyAndItsOwnCopy) {
  const auto sent = shareOfAdas();
  const auto token = sent.key.claimToken(sent.shareID);
  const base::Bytes tokenBytes(token.begin(), token.end());
  const auto bobsRecord = base::UUID::random();
  const auto cleosRecord = base::UUID::random();
  putDetailsObject(bob, bobsRecord);
  putDetailsObject(cleo, cleosRecord);
  if (HasFatalFailure()) return;

  // What opening the link gives the page: the share waiting, its parts on this same service.
  auto opened = process_->client().shares().share(sent.shareID);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->state, ShareServiceState::waiting);
  ASSERT_FALSE(opened->parts.empty());
  for (const auto& part : opened->parts) EXPECT_TRUE(part.url.starts_with(process_->address())) << part.url;

  auto claim = [&](const std::string& accessToken, const base::UUID& recordID, const base::Bytes& presented) {
    return process_->client().shares().claimShare(accessToken, sent.shareID, recordID, ShareAnswerWord::notAsked,
                                                  std::nullopt, presented, std::nullopt);
  };
  auto refusal = [](const auto& result) -> std::string {
    if (result) return "claimed";
    const auto* refused = std::get_if<ServiceRefused>(&result.error());
    return refused ? std::to_string(refused->status) + " " + refused->code : "no answer";
  };
  base::Bytes wrongToken = tokenBytes;
  wrongToken[0] ^= 1;
  struct Case {
    const char* shows;
    std::string accessToken;
    base::UUID recordID;
    base::Bytes claimToken;
    std::string answer;
  };
  const std::vector<Case> before{
      {"without a session", "", bobsRecord, tokenBytes, "401 account.session_expired"},
      {"with a session that is no session", "not a token", bobsRecord, tokenBytes, "401 account.session_expired"},
      {"by its sender", ada.token, bobsRecord, tokenBytes, "403 share.not_for_you"},
      {"without the key", bob.token, bobsRecord, wrongToken, "403 share.wrong_key"},
      {"with a token cut short", bob.token, bobsRecord, base::Bytes(tokenBytes.begin(), tokenBytes.end() - 1),
       "400 request.invalid"},
      {"before the claimer's own copy is up", bob.token, base::UUID::random(), tokenBytes, "409 share.record_missing"},
  };
  for (const auto& c : before) EXPECT_EQ(refusal(claim(c.accessToken, c.recordID, c.claimToken)), c.answer) << c.shows;

  const auto claimed = claim(bob.token, bobsRecord, tokenBytes);
  ASSERT_TRUE(claimed) << refusal(claimed);

  // A second claim: the same claim again gets the first one's moment; anyone else is turned away.
  const auto again = claim(bob.token, bobsRecord, tokenBytes);
  ASSERT_TRUE(again) << refusal(again);
  EXPECT_EQ(*again, *claimed);
  const std::vector<Case> after{
      {"by another account", cleo.token, cleosRecord, tokenBytes, "409 share.already_claimed"},
      {"by the claimer for another record", bob.token, cleosRecord, tokenBytes, "409 share.already_claimed"},
      {"without the key once claimed", cleo.token, cleosRecord, wrongToken, "403 share.wrong_key"},
  };
  for (const auto& c : after) EXPECT_EQ(refusal(claim(c.accessToken, c.recordID, c.claimToken)), c.answer) << c.shows;

  // Opened again, the page learns it is claimed and is given no part; the claim outlives a restart.
  process_->kill();
  ASSERT_TRUE(process_->start()) << process_->failure;
  auto reopened = process_->client().shares().share(sent.shareID);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->state, ShareServiceState::claimed);
  EXPECT_TRUE(reopened->parts.empty());
  EXPECT_EQ(refusal(claim(cleo.token, cleosRecord, tokenBytes)), "409 share.already_claimed");
}

// A standing share is meant for the one account it names: another account holding its key
// still cannot claim it.
TEST_F(ShareLinkOnTheService, AShareMeantForAnotherAccountIsNotClaimedByThisOne) {
  // Ada and Cleo share every meeting: a claimed link share between them, an ask, Cleo's word and
  // Ada's acknowledgement, as their programs send them.
  const auto linked = shareOfAdas();
  const auto cleosCopy = base::UUID::random();
  putDetailsObject(cleo, cleosCopy);
  if (HasFatalFailure()) return;
  const auto linkToken = linked.key.claimToken(linked.shareID);
  auto& shares = process_->client().shares();
  ASSERT_TRUE(shares.claimShare(cleo.token, linked.shareID, cleosCopy, ShareAnswerWord::notAsked, std::nullopt,
                                base::Bytes(linkToken.begin(), linkToken.end()), std::nullopt));
  const auto agreement = base::UUID::random();
  const auto askedAt = Wire::momentText(std::chrono::system_clock::now() - std::chrono::seconds(5));
  ASSERT_TRUE(shares.askSharing(ada.token, cleo.id, agreement, base::bytesOf("ask proof"), askedAt));
  ASSERT_TRUE(shares.changeSharing(
      cleo.token, agreement, {SharingChange::Agree{base::bytesOf("agree proof"), base::UUID::random()}}, std::nullopt));
  auto on = shares.changeSharing(ada.token, agreement,
                                 {SharingChange::Ack{base::bytesOf("ack proof"), base::bytesOf("agree proof")}},
                                 std::nullopt);
  ASSERT_TRUE(on);
  ASSERT_EQ(on->state, SharingAgreement::State::on);

  // A standing share of Ada's for Cleo, its key wrapped for her alone.
  receivingtest::ReceivingFolder folder;
  const auto record = receivingtest::ReceivingWorld::writeRecordFolder(folder.path());
  const auto shareID = base::UUID::random();
  const auto key = ShareKey::make();
  auto copy = ShareCopy::make(record, false, ShareKind::standing,
                              ShareManifest::Sender{ada.id, Wire::base64url(ada.pair.publicKey()), "Ada"}, false,
                              ada.id, tallowmere::testing::at(2000), shareID, key);
  ASSERT_TRUE(copy);
  ASSERT_TRUE(ShareTransfer::upload(*copy, *client_, ada.token, cleo.id, base::Bytes(125, 1)));

  // Bob holds the key (say Cleo forwarded it) and has his copy up: still not his to claim.
  const auto bobsRecord = base::UUID::random();
  putDetailsObject(bob, bobsRecord);
  const auto token = key.claimToken(shareID);
  const auto bobs = shares.claimShare(bob.token, shareID, bobsRecord, ShareAnswerWord::notAsked, std::nullopt,
                                      base::Bytes(token.begin(), token.end()), std::nullopt);
  ASSERT_FALSE(bobs);
  const auto* refused = std::get_if<ServiceRefused>(&bobs.error());
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->status, 403);
  EXPECT_EQ(refused->code, "share.not_for_you");
  // Nor can the link page open it: a standing share has no link.
  const auto opened = shares.share(shareID);
  ASSERT_FALSE(opened);
  const auto* notALink = std::get_if<ServiceRefused>(&opened.error());
  ASSERT_NE(notALink, nullptr);
  EXPECT_EQ(notALink->code, "share.not_found");
  // It waits for Cleo, and only for her.
  const auto incoming = shares.incomingShares(cleo.token);
  ASSERT_TRUE(incoming);
  ASSERT_EQ(incoming->size(), 1u);
  EXPECT_EQ((*incoming)[0].id, shareID);
  EXPECT_TRUE(shares.incomingShares(bob.token)->empty());
}

// The page's own script, run on the link as a browser runs it: it opens the share with the key of
// the fragment alone, shows what the share holds, and sends the key nowhere.
TEST_F(ShareLinkOnTheService, ThePageUnsealsTheShareInTheBrowserAndSendsItsKeyNowhere) {
  const auto node = service::testing::nodeProgram();
  if (!node) GTEST_SKIP() << "no Node to run the page's script with";
  const auto sent = shareOfAdas(1);
  const auto link = ShareLink::make(process_->address(), sent.shareID, sent.key);
  int run = 0;
  auto shown = [&](const std::string& opened) {
    std::string failure;
    auto page = service::testing::openPageInNode(*node, opened, process_->folder() / "certificate.pem",
                                                 root_ / ("page-" + std::to_string(++run)), failure);
    EXPECT_TRUE(page) << failure;
    return page.value_or(service::testing::PageShown{});
  };

  const auto page = shown(link);
  EXPECT_EQ(page.title, "Planning");
  EXPECT_EQ(page.from, "Shared by Ada");
  EXPECT_EQ(page.status, "");
  EXPECT_EQ(page.lines, (std::vector<std::string>{"Ada: Hello", "Speaker 2: Hi"}));
  EXPECT_EQ(page.images, 1);
  // Its button hands the share to the program on this computer, never to the service.
  EXPECT_EQ(page.keep, ShareLink::programLink(sent.shareID, sent.key));
  ASSERT_FALSE(page.requests.empty());
  EXPECT_EQ(page.requests[0], process_->address() + "v1/shares/" + lowerIDText(sent.shareID));
  for (const auto& request : page.requests) {
    EXPECT_TRUE(request.starts_with(process_->address())) << request;
    EXPECT_EQ(request.find(sent.key.base64url()), std::string::npos) << request;
    EXPECT_EQ(request.find('#'), std::string::npos) << request;
  }

  struct Case {
    const char* shows;
    std::string link;
    std::string status;
  };
  const auto unknown = ShareLink::make(process_->address(), base::UUID::random(), sent.key);
  const auto otherKey = ShareLink::make(process_->address(), sent.shareID, ShareKey::make());
  const std::vector<Case> cases{
      {"a link without its key", link.substr(0, link.find('#')),
       "This link is missing its key. Open the whole link, as it was sent to you."},
      {"a key cut short", link.substr(0, link.size() - 1),
       "This link is missing its key. Open the whole link, as it was sent to you."},
      {"another share's key", otherKey, "This recording cannot be opened with the key of this link."},
      {"a share the service does not have", unknown, "There is no shared recording at this link."},
  };
  for (const auto& c : cases) {
    const auto refused = shown(c.link);
    EXPECT_EQ(refused.status, c.status) << c.shows;
    EXPECT_EQ(refused.title, "Shared recording") << c.shows;
    EXPECT_TRUE(refused.lines.empty()) << c.shows;
    EXPECT_EQ(refused.keep, "") << c.shows;
  }

  // Once an account has claimed it, the page says so and is given nothing to open.
  const auto bobsRecord = base::UUID::random();
  putDetailsObject(bob, bobsRecord);
  const auto token = sent.key.claimToken(sent.shareID);
  ASSERT_TRUE(process_->client().shares().claimShare(bob.token, sent.shareID, bobsRecord, ShareAnswerWord::notAsked,
                                                     std::nullopt, base::Bytes(token.begin(), token.end()),
                                                     std::nullopt));
  const auto claimed = shown(link);
  EXPECT_EQ(claimed.status, "This recording has already been received into an account.");
  EXPECT_EQ(claimed.requests.size(), 1u);
}

// The page names each voice as the program does, read from the transcript the share carries.
TEST_F(ShareLinkOnTheService, ThePageNamesEachVoiceAsTheProgramDoes) {
  const auto node = service::testing::nodeProgram();
  if (!node) GTEST_SKIP() << "no Node to run the page's script with";
  struct Case {
    const char* voice;
    std::int64_t number;
    bool isUser;
    std::vector<std::pair<std::string, bool>> names;  // each given name, and whether it was withdrawn
    bool notParticipant;
    std::string shown;
  };
  const std::vector<Case> cases{
      {"the sharer's own voice, by the sharer's name", 0, true, {}, false, "Ada"},
      {"the sharer's own voice, whatever name it was given", 5, true, {{"Boss", false}}, false, "Ada"},
      {"an unnamed voice, by its own number", 1, false, {}, false, "Speaker 1"},
      {"a named voice, by its live name", 2, false, {{"Bo", true}, {"Cy", false}}, false, "Cy"},
      {"a voice whose only name was withdrawn", 3, false, {{"Dee", true}}, false, "Speaker 3"},
      {"a voice marked as not taking part", 4, false, {}, true, "Not a participant"},
  };
  auto transcript = sharingtest::sharedTranscript(true);
  transcript.voices.clear();
  transcript.turns.clear();
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    const Transcript::Voice voice{base::UUID::random(), c.number, c.isUser, TranscriptionResult::Place::inTheRoom,
                                  Seconds{4}};
    transcript.voices.push_back(voice);
    const auto at = tallowmere::testing::at(100 + std::int64_t(i));
    for (const auto& [name, withdrawn] : c.names)
      transcript.names.push_back(
          {base::UUID::random(), at, at, withdrawn ? std::optional(at) : std::nullopt, voice.id, name});
    if (c.notParticipant) transcript.names.push_back({base::UUID::random(), at, at, std::nullopt, voice.id, "", true});
    const Seconds start{4.0 * double(i)};
    transcript.turns.push_back({voice.id, start, Seconds{start.value + 4}, c.voice});
    expected.push_back(c.shown + ": " + c.voice);
  }
  const auto sent = shareOfAdas(0, transcript);
  std::string failure;
  const auto page =
      service::testing::openPageInNode(*node, ShareLink::make(process_->address(), sent.shareID, sent.key),
                                       process_->folder() / "certificate.pem", root_ / "page", failure);
  ASSERT_TRUE(page) << failure;
  EXPECT_EQ(page->lines, expected);
}

// The page in a real browser, under its own policy: the policy lets the page's script, its requests
// and its pictures through, and the picture it draws goes beside the tests' output.
TEST_F(ShareLinkOnTheService, ThePageShowsTheShareInABrowserUnderItsOwnPolicy) {
  const auto chromium = service::testing::chromiumProgram();
  if (!chromium) GTEST_SKIP() << "no Chromium to open the page in";
  const auto sent = shareOfAdas(1);
  const auto link = ShareLink::make(process_->address(), sent.shareID, sent.key);
  std::string failure;
  const auto picture = std::filesystem::current_path() / "share-page.png";
  const auto dom = service::testing::openPageInChromium(*chromium, link, root_ / "browser", picture, failure);
  ASSERT_TRUE(dom) << failure;
  EXPECT_NE(dom->find("<h1 id=\"title\">Planning</h1>"), std::string::npos) << *dom;
  EXPECT_NE(dom->find("Shared by Ada"), std::string::npos) << *dom;
  EXPECT_NE(dom->find("<strong>Ada: </strong>Hello"), std::string::npos) << *dom;
  EXPECT_NE(dom->find("<strong>Speaker 2: </strong>Hi"), std::string::npos) << *dom;
  EXPECT_NE(dom->find("<img alt=\"\" src=\"blob:"), std::string::npos) << *dom;
  EXPECT_NE(dom->find("<p id=\"status\" role=\"status\" hidden=\"\">"), std::string::npos) << *dom;
  EXPECT_NE(dom->find("<section id=\"keep\">"), std::string::npos) << *dom;
  EXPECT_NE(dom->find("href=\"" + ShareLink::programLink(sent.shareID, sent.key) + "\""), std::string::npos) << *dom;
  EXPECT_TRUE(std::filesystem::exists(picture));
}

// Bob opens Ada's link in his browser and presses the page's button: the program on his computer is
// handed the share's id and key, receives it into his account (his own sealed copy, his receipt, the
// claim) and his computer lists it through record sync. A link that cannot be received is told as
// what it is and leaves nothing behind; once received, the link receives nothing more, for anyone.
TEST_F(ShareLinkOnTheService, ALinkHandedToTheProgramIsReceivedIntoTheAccountAndListedByItsComputer) {
  SyncComputer bobs;
  SyncComputer cleos;
  computerOf(bobs, "bob", bob, bob.token);
  computerOf(cleos, "cleo", cleo, cleo.token);
  computerOf(a, "ada-1", ada, ada.token);
  if (HasFatalFailure()) return;
  const auto sent = shareOfAdas(1);
  const auto link = ShareLink::make(process_->address(), sent.shareID, sent.key);
  std::string handed = ShareLink::programLink(sent.shareID, sent.key);
  if (const auto node = service::testing::nodeProgram()) {
    std::string failure;
    const auto shown = service::testing::openPageInNode(*node, link, process_->folder() / "certificate.pem",
                                                        root_ / "bobs-browser", failure);
    ASSERT_TRUE(shown) << failure;
    ASSERT_FALSE(shown->keep.empty()) << "the page offers no button";
    handed = shown->keep;
  }
  const auto parsed = ShareLink::parseProgramLink(handed);
  ASSERT_TRUE(parsed) << handed;

  using Outcome = LinkReceiving::Outcome;
  SharesPass bobsShares(sharesSetupOf(bob, bobs.store));
  SharesPass adasShares(sharesSetupOf(ada, a.store));
  auto withoutSync = sharesSetupOf(bob, bobs.store);
  withoutSync.syncOn = [] { return false; };
  SharesPass bobsWithoutSync(std::move(withoutSync));
  struct Case {
    const char* shows;
    SharesPass& pass;
    ShareLink::Parsed link;
    Outcome outcome;
  };
  const std::vector<Case> refused{
      {"another share's key", bobsShares, {sent.shareID, ShareKey::make()}, Outcome::unreadable},
      {"a share the service does not hold", bobsShares, {base::UUID::random(), sent.key}, Outcome::notFound},
      {"the sender's own link", adasShares, *parsed, Outcome::ownShare},
      {"record sync off here", bobsWithoutSync, *parsed, Outcome::needsSync},
  };
  for (const auto& c : refused) EXPECT_EQ(c.pass.receiveLink(c.link).outcome, c.outcome) << c.shows;
  ASSERT_TRUE(bobs.pass());
  EXPECT_TRUE(bobs.store->records().empty());

  const auto received = bobsShares.receiveLink(*parsed);
  EXPECT_EQ(received.outcome, Outcome::received);
  EXPECT_EQ(received.title, "Planning");
  EXPECT_EQ(received.from, "Ada");
  ASSERT_TRUE(bobs.pass());
  const auto bobsRecords = bobs.store->records();
  ASSERT_EQ(bobsRecords.size(), 1u);
  EXPECT_EQ(bobsRecords[0].id, received.recordID);
  EXPECT_EQ(bobsRecords[0].title, "Planning");
  const auto details = DetailsStore::read(bobsRecords[0].folder());
  ASSERT_TRUE(details);
  ASSERT_TRUE(details->received);
  EXPECT_EQ(details->received->how, RecordingDetails::Received::How::link);
  EXPECT_EQ(details->received->fromAccountID, ada.id);
  EXPECT_EQ(details->images.size(), 1u);
  const auto listed = process_->client().shares().shares(ada.token);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->sent.size(), 1u);
  EXPECT_EQ(listed->sent[0].claimedByAccountID, bob.id);
  EXPECT_EQ(listed->sent[0].claimedRecordID, received.recordID);

  SharesPass cleosShares(sharesSetupOf(cleo, cleos.store));
  EXPECT_EQ(bobsShares.receiveLink(*parsed).outcome, Outcome::alreadyReceived);
  EXPECT_EQ(cleosShares.receiveLink(*parsed).outcome, Outcome::alreadyReceived);
  ASSERT_TRUE(bobs.pass());
  EXPECT_EQ(bobs.store->records().size(), 1u);
  ASSERT_TRUE(cleos.pass());
  EXPECT_TRUE(cleos.store->records().empty());
}

// Two accounts on three computers: Ada's first computer shares a record by link, Bob opens the
// link and claims the share as his own over the routes the page uses, his computer lists the
// record as received by link, and Ada's second computer, which has the record through her own
// sync, finds Bob pinned as the one the share went to.
TEST_F(ShareLinkOnTheService, ALinkShareGoesFromOneAccountToAnotherAndBothSidesSeeIt) {
  SyncComputer& adaFirst = a;
  SyncComputer& adaSecond = b;
  SyncComputer bobs;
  auto adaAgain = process_->client().account().signIn(ada.email, signInSecretOf(ada.email), device());
  ASSERT_TRUE(adaAgain);
  computerOf(adaFirst, "ada-1", ada, ada.token);
  computerOf(adaSecond, "ada-2", ada, adaAgain->session.accessToken);
  computerOf(bobs, "bob", bob, bob.token);
  if (HasFatalFailure()) return;

  adaFirst.makeRecord(1, 1'700'000'100, {1});
  ASSERT_TRUE(adaFirst.pass());
  // Ada names Bob in the share sheet: a person of her library, whom the claim will pin.
  PersonRow person;
  person.id = base::UUID::random();
  person.createdAt = person.updatedAt = tallowmere::testing::at(900);
  person.deviceID = adaFirst.device;
  person.name = person.nameKey = "Bob";
  ASSERT_EQ(adaFirst.store->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = RecordRows::insertPerson(db, person); !done) return std::unexpected(done.error());
    return false;
  }),
            RecordStore::Outcome::done);
  SharesPass adasShares(sharesSetupOf(ada, adaFirst.store));
  const auto made = adasShares.makeLinkShare(syncID(1), person.id, true, false, process_->address());
  ASSERT_TRUE(made);
  const auto sending = adasShares.pass();
  ASSERT_TRUE(sending);
  const auto link = ShareLink::parse(made->link);
  ASSERT_TRUE(link) << "the link names the service it was made on";
  EXPECT_TRUE(made->link.starts_with(process_->address() + "s/")) << made->link;

  // Bob opens the link: the page, then what its script asks of the service.
  const auto& address = process_->address();
  const auto path = "/" + made->link.substr(address.size(), made->link.find('#') - address.size());
  const auto page = service::testing::rawHttps(process_->port(), shareLinkGet(path));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 200);
  EXPECT_EQ(page->body, SharePage::page);
  if (const auto node = service::testing::nodeProgram()) {
    std::string failure;
    const auto shown = service::testing::openPageInNode(*node, made->link, process_->folder() / "certificate.pem",
                                                        root_ / "bobs-browser", failure);
    ASSERT_TRUE(shown) << failure;
    EXPECT_EQ(shown->title, "Planning");
    EXPECT_EQ(shown->from, "Shared by " + ada.email);
    EXPECT_EQ(shown->images, 1);
  }
  const auto opened = process_->client().shares().share(link->shareID);
  ASSERT_TRUE(opened);
  ASSERT_EQ(opened->state, ShareServiceState::waiting);
  auto parts = ShareTransfer::fetch(opened->parts, process_->client());
  ASSERT_TRUE(parts);
  auto share = ShareClaimer::open(*parts, link->shareID, link->key);
  ASSERT_TRUE(share);
  EXPECT_EQ(share->manifest.sender.accountID, ada.id);

  // Bob keeps it: his own sealed copy goes up, with his receipt, and the claim.
  const auto bobsRecord = base::UUID::random();
  auto received = ShareReceiver::make(*share, RecordingDetails::Received::How::link, bobsRecord,
                                      tallowmere::testing::at(3000), bob.id);
  ASSERT_TRUE(received);
  auto receipt = ShareReceipt::of(bob.id, bob.pair, "Bob").sealed(link->shareID, link->key, AESGCM::randomNonce());
  ASSERT_TRUE(receipt);
  receivingtest::DoublePassRun bobsRun(sharesSetupOf(bob, bobs.store));
  ClaimedShareWriter writer(bobsRun);
  ASSERT_TRUE(writer.claimAsOwn(*received, link->shareID, *receipt, link->key.claimToken(link->shareID)));

  // Bob's computer lists it through his record sync, received by link from Ada.
  ASSERT_TRUE(bobs.pass());
  const auto bobsRecords = bobs.store->records();
  ASSERT_EQ(bobsRecords.size(), 1u);
  EXPECT_EQ(bobsRecords[0].id, bobsRecord);
  EXPECT_EQ(bobsRecords[0].title, "Planning");
  const auto details = DetailsStore::read(bobsRecords[0].folder());
  ASSERT_TRUE(details);
  ASSERT_TRUE(details->received);
  EXPECT_EQ(details->received->how, RecordingDetails::Received::How::link);
  EXPECT_EQ(details->received->fromAccountID, ada.id);
  EXPECT_EQ(details->images.size(), 1u);

  // Ada's first computer finds the share claimed and pins Bob from his receipt.
  const auto reading = adasShares.pass();
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->claimed, 1);
  EXPECT_EQ(reading->pinned, 1);
  const auto row = adaFirst.store->shares().share(link->shareID);
  ASSERT_TRUE(row);
  EXPECT_EQ(row->state, ShareState::claimed);
  EXPECT_EQ(row->provedAccountID, bob.id);
  const auto sharing = adaFirst.store->shares().sharing(person.id);
  ASSERT_TRUE(sharing);
  EXPECT_EQ(sharing->accountID, bob.id);

  // Ada's second computer has the record through her sync, and sees whom its share went to.
  ASSERT_TRUE(adaSecond.pass());
  ASSERT_TRUE(adaSecond.store->record(syncID(1)));
  receivingtest::DoublePassRun adasSecondRun(sharesSetupOf(ada, adaSecond.store));
  const auto partners = adasSecondRun.readPartners();
  ASSERT_TRUE(partners);
  const auto* pinned = partners->file.partner(bob.id);
  ASSERT_NE(pinned, nullptr);
  EXPECT_EQ(pinned->publicKey, Wire::base64url(bob.pair.publicKey()));
  EXPECT_EQ(pinned->viaShareID, link->shareID);
  auto listed = process_->client().shares().shares(adaAgain->session.accessToken);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->sent.size(), 1u);
  EXPECT_EQ(listed->sent[0].recordID, syncID(1));
  EXPECT_EQ(listed->sent[0].claimedByAccountID, bob.id);
  EXPECT_EQ(listed->sent[0].claimedRecordID, bobsRecord);

  // Opened once more, the link says it was received, and nobody else can claim it.
  const auto reopened = process_->client().shares().share(link->shareID);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->state, ShareServiceState::claimed);
}

}  // namespace
}  // namespace tallowmere::synctest
