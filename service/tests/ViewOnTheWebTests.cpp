// View on the Web on one's own service, the program: a computer leaves its account key sealed
// under a one-time key for a code, as the program does, and a real browser opens the service's own
// web page at the address the program would open. The page redeems the code, opens the account key
// and the records with it, and shows their titles and transcripts; a code used twice, another key
// or another account's record shows an error and nothing of the record.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Account/AESGCM.hpp"
#include "core/Account/LowerIDText.hpp"
#include "core/AccountModel/WebHandover.hpp"
#include "core/Sync/tests/TwoComputers.hpp"
#include "service/tests/PageInBrowser.hpp"
#include "service/tests/RawHttps.hpp"
#include "service/tests/ServiceOnEachStore.hpp"
#include "service/tests/ServiceProcess.hpp"

namespace tallowmere::synctest {
namespace {

// A signed-in account of the service with its own account key.
struct WebAccount {
  std::string email;
  base::UUID id = base::UUID::random();
  AccountKey key = AccountKey::make();
  std::string token = {};
};

class ViewOnTheWeb : public TwoComputersTest, public ::testing::WithParamInterface<service::testing::ServiceStoreKind> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-web-XXXXXX";
    root_ = ::mkdtemp(pattern);
    process_ = std::make_unique<service::testing::ServiceProcess>(root_ / "service");
    if (GetParam().postgres) {
      auto database = service::testing::serveOnEmptiedDatabase(*process_);
      ASSERT_TRUE(database) << database.error();
    }
    ASSERT_TRUE(process_->start()) << process_->failure;
    for (auto* account : {&ada, &bob}) {
      auto session = process_->signUp(account->email, signInSecretOf(account->email), device(), account->id);
      ASSERT_TRUE(session) << account->email;
      account->token = session->accessToken;
    }
    base_ = WebAddress::ofOwnService(process_->address());
    ASSERT_TRUE(base_) << process_->address();
  }
  void TearDown() override {
    for (auto* computer : {&a, &b}) {
      computer->engine.reset();
      computer->applier.reset();
      computer->store.reset();
    }
    process_.reset();
    std::filesystem::remove_all(root_);
  }

  // A computer of the account on the program's own client, syncing a finished record whose
  // transcript has the lines.
  void syncRecordOf(SyncComputer& computer, const WebAccount& account, int n, const std::string& title,
                    const std::vector<std::string>& lines) {
    account_ = account.id;
    accountKey_ = account.key;
    setUp(computer, account.email, base::UUID::random(), account.token);
    if (HasFatalFailure()) return;
    auto setup = setupFor(computer);
    setup.service = std::shared_ptr<ServiceClient>(std::shared_ptr<ServiceClient>{}, &process_->client());
    computer.engine = std::make_unique<SyncEngine>(std::move(setup));
    const auto folder = computer.makeRecord(n, 1'700'000'100, {}, title);
    // The record's own transcript, given its words.
    auto read = computer.transcripts->read(folder);
    ASSERT_TRUE(read);
    Transcript transcript = *read;
    transcript.updatedAt = marlowgate::Timestamp{1'700'000'200'000, 3600};
    // The first line is the person's own, the rest another voice's.
    Transcript::Voice own;
    own.id = base::UUID::random();
    own.isUser = true;
    Transcript::Voice other;
    other.id = base::UUID::random();
    other.number = 1;
    transcript.voices = {own, other};
    for (const auto& line : lines) {
      Transcript::Turn turn;
      turn.voiceID = transcript.turns.empty() ? own.id : other.id;
      turn.text = line;
      transcript.turns.push_back(turn);
    }
    ASSERT_TRUE(computer.transcripts->write(transcript, folder, syncID(99)));
    computer.applier->applyFileWritten({RecordFileApplier::FileChange::TranscriptFile{transcript, folder}},
                                       std::nullopt);
    ASSERT_TRUE(computer.pass());
  }

  // The address the program opens: the account key sealed under a fresh one-time key for the
  // account, left with the service for a code through the program's own hand-over call.
  std::string handoverAddress(const WebAccount& account, const std::optional<base::UUID>& record = std::nullopt,
                              const std::optional<SymmetricKey>& keyInAddress = std::nullopt) {
    const auto handoverKey = SymmetricKey::make();
    const auto nonce = AESGCM::randomNonce();
    base::Bytes sealed;
    EXPECT_TRUE(AESGCM::sealAppending(handoverKey.view(), nonce,
                                      base::bytesOf("tallowmere/handover/v1|" + lowerIDText(account.id)),
                                      account.key.bytes(), sealed));
    ServiceWebHandover call(std::shared_ptr<ServiceClient>(std::shared_ptr<ServiceClient>{}, &process_->client()));
    const auto code = call.makeHandover(account.token, sealed, base::Bytes(nonce.begin(), nonce.end()), record);
    EXPECT_TRUE(code);
    const auto address = WebAddress::handover(*base_, code.value_or(""), keyInAddress.value_or(handoverKey).view());
    EXPECT_TRUE(address);
    return address.value_or("");
  }

  // The page as the browser leaves it once its script has run to its end.
  std::string opened(const std::string& address, const std::string& name) {
    const auto chromium = service::testing::chromiumProgram();
    if (!chromium) {
      ADD_FAILURE() << "Chromium is not installed (scripts/setup.sh installs Debian's chromium): the web page "
                       "is tested in it";
      return {};
    }
    std::string failure;
    const auto dom = service::testing::pageDomInChromium(*chromium, address, root_ / name, failure);
    EXPECT_TRUE(dom) << failure;
    return dom.value_or("");
  }

  std::unique_ptr<service::testing::ServiceProcess> process_;
  std::optional<std::string> base_;
  WebAccount ada{"ada@example.org"}, bob{"bob@example.org"};
};

TEST_P(ViewOnTheWeb, TheAddressOfOneOwnServiceOpensItsPageWithTheCodeAndKeyOnlyInTheFragment) {
  syncRecordOf(a, ada, 1, "Planning", {"Hello there", "The budget is due <b>Friday</b>"});
  if (HasFatalFailure()) return;
  const auto address = handoverAddress(ada);
  ASSERT_TRUE(address.starts_with(process_->address() + "web/from-linux#")) << address;

  const auto dom = opened(address, "browser");
  EXPECT_NE(dom.find("<h2>Planning</h2>"), std::string::npos) << dom;
  // Voices are named as the program names them to the record's owner.
  EXPECT_NE(dom.find("<strong>Me: </strong>Hello there"), std::string::npos) << dom;
  // A record's text is shown as text, never read as markup.
  EXPECT_NE(dom.find("<strong>Speaker 1: </strong>The budget is due &lt;b&gt;Friday&lt;/b&gt;"), std::string::npos)
      << dom;
  EXPECT_NE(dom.find("data-word=\"shown\""), std::string::npos) << dom;
  EXPECT_NE(dom.find("<section id=\"records\">"), std::string::npos) << dom;
  // A second opening, drawn beside the tests' output for a person to look at.
  if (const auto chromium = service::testing::chromiumProgram(); chromium && !GetParam().postgres) {
    std::string failure;
    const auto picture = std::filesystem::current_path() / "web-page.png";
    EXPECT_TRUE(
        service::testing::pagePictureInChromium(*chromium, handoverAddress(ada), root_ / "picture", picture, failure))
        << failure;
    EXPECT_TRUE(std::filesystem::exists(picture));
  }
  // The service saw the path alone: nothing of the fragment reached what it printed.
  const auto fragment = address.substr(address.find('#') + 1);
  EXPECT_EQ(process_->printed().find(fragment.substr(0, fragment.find('.'))), std::string::npos);
  EXPECT_EQ(process_->printed().find(fragment.substr(fragment.find('.') + 1)), std::string::npos);
}

TEST_P(ViewOnTheWeb, ACodeUsedTwiceAnotherKeyOrAnotherAccountsRecordShowsAnErrorAndNothingOfTheRecord) {
  syncRecordOf(a, ada, 1, "Planning", {"Hello there"});
  if (HasFatalFailure()) return;
  const auto once = handoverAddress(ada);
  const auto first = opened(once, "first");
  ASSERT_NE(first.find("Hello there"), std::string::npos) << first;

  struct Case {
    const char* shows;
    std::string address;
    std::string word;
  };
  const std::vector<Case> cases{
      {"a code already redeemed", once, "spent"},
      {"another one-time key than the one the account key was sealed under",
       handoverAddress(ada, std::nullopt, SymmetricKey::make()), "unreadable"},
      {"another account's record named in its own hand-over", handoverAddress(bob, syncID(1)), "gone"},
      {"an address without its key", once.substr(0, once.find('#')), "noKey"},
      {"a code the service never made", *base_ + "/from-linux#" + std::string(43, 'A') + "." + std::string(43, 'A'),
       "spent"},
  };
  int run = 0;
  for (const auto& c : cases) {
    const auto dom = opened(c.address, "refused-" + std::to_string(++run));
    EXPECT_NE(dom.find("data-word=\"" + c.word + "\""), std::string::npos) << c.shows << "\n" << dom;
    EXPECT_EQ(dom.find("Hello there"), std::string::npos) << c.shows;
    EXPECT_EQ(dom.find("Planning"), std::string::npos) << c.shows;
    EXPECT_NE(dom.find("<section id=\"records\" hidden=\"\">"), std::string::npos) << c.shows << "\n" << dom;
  }
}

// The service keeps what was left and when across a restart: the code is still good after it, for
// the rest of its ten minutes.
TEST_P(ViewOnTheWeb, AHandoverLeftBeforeTheServiceRestartsIsRedeemedAfterIt) {
  syncRecordOf(a, ada, 1, "Planning", {"Hello there"});
  if (HasFatalFailure()) return;
  const auto address = handoverAddress(ada);
  EXPECT_EQ(process_->stop(), 0);
  ASSERT_TRUE(process_->start()) << process_->failure;
  const auto dom = opened(address, "after-restart");
  EXPECT_NE(dom.find("<strong>Me: </strong>Hello there"), std::string::npos) << dom;
}

// The redeem reads a code and no more: a larger body is refused on its head alone.
TEST_P(ViewOnTheWeb, TheRedeemReadsAKibibyteAtMost) {
  auto posted = [&](std::size_t size) {
    std::string body = R"({"code":")" + std::string(size - 11, 'A') + R"("})";
    const auto answer =
        service::testing::rawHttps(process_->port(),
                                   "POST /v1/web/redeem HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                                   "Content-Type: application/json\r\nContent-Length: " +
                                       std::to_string(body.size()) + "\r\n\r\n" + body);
    EXPECT_TRUE(answer) << size;
    return answer.value_or(service::testing::RawAnswer{});
  };
  EXPECT_EQ(posted(1024).status, 404);
  EXPECT_EQ(posted(1024).body, R"({"code":"handover.unknown"})");
  EXPECT_EQ(posted(1025).status, 413);
}

INSTANTIATE_TEST_SUITE_P(OnEachStore, ViewOnTheWeb,
                         ::testing::Values(service::testing::ServiceStoreKind{"SQLite", false},
                                           service::testing::ServiceStoreKind{"PostgreSQL", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere::synctest
