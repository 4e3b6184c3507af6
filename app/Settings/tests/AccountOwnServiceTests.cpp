// The person's own service as they reach it in Settings ▸ Account: the address typed and read, the
// service's own certificate shown by its fingerprint and trusted, the choice kept in the settings,
// and, from the next start, an account made over it; choosing it signs out of the service in use.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>

#include "app/Settings/Account/OwnServiceCard.hpp"
#include "app/Settings/tests/AccountViewsFixture.hpp"
#include "app/UI/ElidedLabel.hpp"
#include "core/AccountModel/AccountSync.hpp"
#include "core/App/AccountTabWords.hpp"
#include "core/Environment/OwnServiceChoice.hpp"
#include "core/Localization/Keys.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "platform/Network/CurlCertificateCheck.hpp"

namespace accountviewstest {
namespace {

// The SHA-256 fingerprint of the front's certificate, read from its file as the service would print it.
std::string ownServiceFingerprintOf(const std::filesystem::path& file) {
  std::unique_ptr<FILE, int (*)(FILE*)> opened(std::fopen(file.c_str(), "r"), &std::fclose);
  if (!opened) return {};
  std::unique_ptr<X509, void (*)(X509*)> certificate(PEM_read_X509(opened.get(), nullptr, nullptr, nullptr),
                                                     &X509_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!certificate || X509_digest(certificate.get(), EVP_sha256(), digest, &length) != 1) return {};
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    static constexpr char hex[] = "0123456789abcdef";
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 0xf];
  }
  return text;
}

class AccountOwnServiceTest : public AccountViewsTest {
 protected:
  // The program started as a build without a service of its own, or with the one `builtIn` stands for.
  void launch(tallowmere::ServiceInUse inUse, bool hasBuiltIn) {
    environmentEdit = [inUse, hasBuiltIn](tallowmere::AppEnvironment& env) {
      env.account.serviceInUse = inUse;
      env.account.hasBuiltInService = hasBuiltIn;
      env.account.certificateCheck = std::make_shared<tallowmere::platform::CurlCertificateCheck>();
    };
    openAccountTab();
  }
  // The program quits and starts again: its service is chosen from the stored settings as the
  // launch chooses it.
  void startAgain() {
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    model.reset();
    main.drain();
    auto chosen = tallowmere::platform::serviceOfThisBuild(tallowmere::AppInfo{"1.4", "140", "abc", false},
                                                           stored().account().ownService());
    service = chosen.client;
    launch(chosen.inUse, false);
  }

  void typeAddress(const std::string& address) {
    auto* field = inTab<QLineEdit>("account.service.address");
    ASSERT_NE(field, nullptr);
    field->clear();
    field->setFocus();
    QTest::keyClicks(field, QString::fromStdString(address));
    pressInTab("account.service.connect");
  }
  tallowmere::OwnServiceChoice& choice() { return partsOf(window->account()).serviceChoice(); }
  bool stepIs(auto probe) { return std::holds_alternative<decltype(probe)>(choice().step()); }
  std::string tabText(const char* label) {
    auto* found = inTab<QLabel>(label);
    return found && found->isVisibleTo(window.get()) ? found->text().toStdString() : std::string{};
  }
  std::string hostOf(const tallowmere::platform::DoubleFront& at) { return "127.0.0.1:" + std::to_string(at.port()); }
};

TEST_F(AccountOwnServiceTest, ABuildWithoutAServiceIsPointedAtTheDoubleTrustsItsCertificateAndMakesAnAccountOverIt) {
  service.reset();  // no built-in address: `NoService`
  ASSERT_NO_FATAL_FAILURE(launch({tallowmere::ServiceInUse::Kind::none, {}}, false));
  EXPECT_NE(window->account().findChild<QWidget*>("account.noService"), nullptr);
  EXPECT_EQ(tabText("account.service.inUse"), words(tallowmere::L10n::accountServiceNone));
  screenshot("settings-account-own-service-none");

  // A bad address says what is wrong with it and keeps nothing.
  pressInTab("account.service.useOwn");
  ASSERT_NO_FATAL_FAILURE(typeAddress("http://" + hostOf(*front)));
  EXPECT_EQ(tabText("account.service.status"), words(tallowmere::L10n::accountServiceNotHttps));
  ASSERT_NO_FATAL_FAILURE(typeAddress("https://" + hostOf(*front) + "/v1"));
  EXPECT_EQ(tabText("account.service.status"), words(tallowmere::L10n::accountServiceNotAnAddress));
  screenshot("settings-account-own-service-refused");
  EXPECT_FALSE(stored().account().ownService());

  // The double's certificate is its own: its fingerprint is shown to compare with the service's.
  ASSERT_NO_FATAL_FAILURE(typeAddress(" https://" + hostOf(*front) + " "));
  ASSERT_TRUE(settleUntil([&] { return !stepIs(tallowmere::OwnServiceChoice::Looking{}); }));
  const auto pin = ownServiceFingerprintOf(front->certificateFile());
  ASSERT_EQ(pin.size(), 64u);
  EXPECT_EQ(tabText("account.service.fingerprint"), tallowmere::fingerprintForPeople(pin));
  EXPECT_EQ(inTab<QPushButton>("account.service.use")->text().toStdString(),
            words(tallowmere::L10n::accountServiceTrust));
  EXPECT_TRUE(fake->requests().empty()) << "looking at the certificate sends nothing";
  screenshot("settings-account-own-service-fingerprint");

  pressInTab("account.service.use");
  ASSERT_TRUE(settleUntil([&] { return stepIs(tallowmere::OwnServiceChoice::Stored{}); }));
  const tallowmere::OwnService own{"https://" + hostOf(*front) + "/", pin};
  EXPECT_EQ(stored().account().ownService(), own);
  EXPECT_NE(tabText("account.service.next").find(hostOf(*front)), std::string::npos);
  EXPECT_NE(window->account().findChild<QWidget*>("account.serviceChanging"), nullptr)
      << "nothing is offered on the service this run leaves";
  screenshot("settings-account-own-service-chosen");

  // From the next start the Account tab offers an account on it, and makes one through it.
  ASSERT_NO_FATAL_FAILURE(startAgain());
  EXPECT_EQ(window->account().findChild<QWidget*>("account.noService"), nullptr);
  EXPECT_NE(tabText("account.service.inUse").find(hostOf(*front)), std::string::npos);
  EXPECT_EQ(tabText("account.service.next"), "");
  pressInTab("account.create");
  ASSERT_TRUE(sheetOpen(Route::of(Route::Case::create)));
  type("account.field.email", roadEmail);
  type("account.field.password", roadPassword);
  type("account.field.passwordAgain", roadPassword);
  keyIntoSheet(Qt::Key_Return);
  ASSERT_TRUE(
      settleUntil([&] { return partsOf(*window).accountSheet()->findChild<QWidget*>("account.field.code.1"); }));
  auto* first = inSheet<QLineEdit>("account.field.code.1");
  first->setFocus();
  first->insert(QString::fromStdString(lastCode()));
  settle();
  pressInSheet("account.sheet.continue");
  ASSERT_TRUE(settleUntil([&] { return partsOf(*window).accountSheet()->findChild<QWidget*>("account.sheet.kept"); }));
  inSheet<QCheckBox>("account.sheet.kept")->setChecked(true);
  pressInSheet("account.sheet.done");
  ASSERT_TRUE(settleUntil([&] { return noSheet() && partsOf(window->account()).emailLine() != nullptr; }));
  EXPECT_EQ(partsOf(window->account()).emailLine()->text().toStdString(), roadEmail);
  EXPECT_TRUE(fake->account().accountID(roadEmail)) << "the account is the double's, made over the pinned client";
  screenshot("settings-account-own-service-signed-in");
}

TEST_F(AccountOwnServiceTest, ChoosingOnesOwnSignsOutOfTheBuiltInServiceAndGoingBackSignsOutOfOnesOwn) {
  // The built-in service is the fixture's double; the person's own another, with a certificate of its own.
  auto ownFake = std::make_shared<tallowmere::FakeService>([clock = clock] { return clock->now(); });
  auto ownFront = std::make_unique<tallowmere::platform::DoubleFront>(ownFake);
  ASSERT_NO_FATAL_FAILURE(launch({tallowmere::ServiceInUse::Kind::builtIn, {}}, true));
  ASSERT_NO_FATAL_FAILURE(signedUpThroughModel());
  ASSERT_TRUE(account().state().signedIn);
  EXPECT_EQ(tabText("account.service.inUse"), words(tallowmere::L10n::accountServiceBuiltIn));
  EXPECT_FALSE(inTab<QWidget>("account.service.back")->isVisibleTo(window.get()));

  pressInTab("account.service.useOwn");
  ASSERT_NO_FATAL_FAILURE(typeAddress(ownFront->address()));
  ASSERT_TRUE(settleUntil([&] { return stepIs(tallowmere::OwnServiceChoice::Ready{}); }));
  EXPECT_TRUE(inTab<QWidget>("account.service.signsOut")->isVisibleTo(window.get()));
  screenshotOfSignedInTab("settings-account-own-service-signed-in-before");
  const auto signOuts = [&] {
    return std::ranges::count_if(fake->requests(), [](const auto& r) { return r.path == "/v1/sessions/current"; });
  };
  EXPECT_EQ(signOuts(), 0);
  pressInTab("account.service.use");
  ASSERT_TRUE(settleUntil([&] { return stepIs(tallowmere::OwnServiceChoice::Stored{}); }));
  EXPECT_FALSE(account().state().signedIn);
  EXPECT_EQ(signOuts(), 1) << "the session ended on the service it belongs to";
  EXPECT_EQ(window->account().findChild<QWidget*>("account.signIn"), nullptr) << "no sign-in on the service it leaves";
  EXPECT_TRUE(ownFake->requests().empty());
  ASSERT_TRUE(stored().account().ownService());
  EXPECT_EQ(stored().account().ownService()->address, ownFront->address());

  // Back to the built-in service before the next start: nothing is kept of the person's own.
  ASSERT_TRUE(inTab<QWidget>("account.service.back")->isVisibleTo(window.get()));
  pressInTab("account.service.back");
  ASSERT_TRUE(
      settleUntil([&] { return stepIs(tallowmere::OwnServiceChoice::Stored{}) && !stored().account().ownService(); }));
  EXPECT_FALSE(inTab<QWidget>("account.service.next")->isVisibleTo(window.get()));
  window.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ownFront.reset();
}

// On a service of one's own the code sheet says where its code is (the service prints it in its
// terminal unless its owner set up mail), not that an email went out; and stopping its use while
// signed in asks first, for leaving signs the account out here and stops its sync.
TEST_F(AccountOwnServiceTest, OnOnesOwnServiceTheCodeIsLookedForWhereItIsAndLeavingItAsksFirst) {
  stored().account().setOwnService(tallowmere::OwnService{front->address(), std::nullopt});
  ASSERT_NO_FATAL_FAILURE(launch({tallowmere::ServiceInUse::Kind::own, front->address()}, true));
  pressInTab("account.create");
  type("account.field.email", roadEmail);
  type("account.field.password", roadPassword);
  type("account.field.passwordAgain", roadPassword);
  keyIntoSheet(Qt::Key_Return);
  ASSERT_TRUE(
      settleUntil([&] { return partsOf(*window).accountSheet()->findChild<QWidget*>("account.field.code.1"); }));
  std::vector<std::string> shown;
  for (auto* label : partsOf(*window).accountSheet()->findChildren<QLabel*>())
    if (label->isVisibleTo(partsOf(*window).accountSheet())) shown.push_back(label->text().toStdString());
  const auto has = [&](const std::string& text) { return std::ranges::find(shown, text) != shown.end(); };
  EXPECT_TRUE(has(english().fill(tallowmere::L10n::accountCodeSentenceOwnFormat,
                                 {tallowmere::L10n::Argument::text("email", roadEmail)})));
  EXPECT_TRUE(has(words(tallowmere::L10n::accountCodeInTerminal)));
  EXPECT_FALSE(has(words(tallowmere::L10n::accountCodeSpam)));
  screenshotOfSheet("account-create-code-own-service");
  sheets().show(std::nullopt);
  account().abandonSignUp();
  settle();

  ASSERT_NO_FATAL_FAILURE(signedUpThroughModel());
  ASSERT_TRUE(inTab<QWidget>("account.service.back")->isVisibleTo(window.get()));
  pressInTab("account.service.back");
  EXPECT_TRUE(stepIs(tallowmere::OwnServiceChoice::AskingToLeave{}));
  EXPECT_TRUE(inTab<QWidget>("account.service.leaving")->isVisibleTo(window.get()));
  EXPECT_TRUE(account().state().signedIn) << "nothing happens before the answer";
  screenshotOfSignedInTab("settings-account-own-service-leaving");
  pressInTab("account.service.stay");
  EXPECT_FALSE(inTab<QWidget>("account.service.leaving")->isVisibleTo(window.get()));
  EXPECT_TRUE(account().state().signedIn);
  EXPECT_FALSE(choice().changesAtNextStart());

  pressInTab("account.service.back");
  pressInTab("account.service.leave");
  ASSERT_TRUE(settleUntil([&] { return stepIs(tallowmere::OwnServiceChoice::Stored{}); }));
  EXPECT_FALSE(account().state().signedIn);
  EXPECT_TRUE(choice().changesAtNextStart()) << "the build's own service from the next start";
}

// A service of one's own that stops answering is what the sync line names, not the network, with
// when sync last reached it; never "up to date". A pass that reaches it again says so again.
class AccountOwnServiceSyncLineTest : public AccountOwnServiceTest {
 protected:
  void signedInAndSynced() {
    stored().account().setOwnService(tallowmere::OwnService{front->address(), std::nullopt});
    ASSERT_NO_FATAL_FAILURE(launch({tallowmere::ServiceInUse::Kind::own, front->address()}, true));
    ASSERT_NO_FATAL_FAILURE(signedUpThroughModel());
    account().sync().setSync(true);
    ASSERT_TRUE(settleUntil([&] { return lastReached().has_value(); })) << "a first pass";
    // The tab's list of computers is read while the service still answers: its picture waits for it.
    ASSERT_TRUE(settleUntil([&] { return account().approval().devices().has_value(); })) << "the computers listed";
    ASSERT_TRUE(settleUntil([&] { return tabText("account.sync.state").starts_with("Up to date"); }));
  }
  std::optional<std::chrono::system_clock::time_point> lastReached() {
    const auto status = account().sync().syncStatus();
    const auto* upToDate = std::get_if<tallowmere::SyncStatus::UpToDate>(&status.value);
    return upToDate ? std::optional(upToDate->at) : std::nullopt;
  }
  // The line the card shows while the service cannot be reached, sync having last reached it at `at`.
  std::string unreachableSince(std::chrono::system_clock::time_point at) {
    return english().fill(tallowmere::L10n::syncWaitingOwnSinceFormat,
                          {tallowmere::L10n::Argument::text("time", tallowmere::AccountTabWords::relativeTime(
                                                                        at, account().now(), english().locale()))});
  }
  bool cardSaysUnreachableSince(std::chrono::system_clock::time_point at) {
    return settleUntil([&] { return tabText("account.sync.state") == unreachableSince(at); });
  }
};

// The service's process ends: the long poll it held is cut, and the card says so without a press,
// and again after Sync Now.
TEST_F(AccountOwnServiceSyncLineTest, AServiceThatEndsIsSaidToBeUnreachableSinceTheLastSync) {
  ASSERT_NO_FATAL_FAILURE(signedInAndSynced());
  const auto reached = *lastReached();
  service.reset();  // the client's kept connections first, so that the front ends at once
  front.reset();
  EXPECT_TRUE(cardSaysUnreachableSince(reached)) << tabText("account.sync.state");
  pressInTab("account.sync.now");
  EXPECT_TRUE(cardSaysUnreachableSince(reached)) << tabText("account.sync.state");
  screenshotOfSignedInTab("settings-account-own-service-not-answering");
}

// The service answers nothing for a while, then answers again: Sync Now each time.
TEST_F(AccountOwnServiceSyncLineTest, SyncNowSaysTheServiceCannotBeReachedAndUpToDateOnceItAnswers) {
  ASSERT_NO_FATAL_FAILURE(signedInAndSynced());
  const auto reached = *lastReached();
  fake->changeKnobs([](tallowmere::DoubleKnobs& knobs) { knobs.unreachable = true; });
  pressInTab("account.sync.now");
  EXPECT_TRUE(cardSaysUnreachableSince(reached)) << tabText("account.sync.state");
  fake->changeKnobs([](tallowmere::DoubleKnobs& knobs) { knobs.unreachable = false; });
  pressInTab("account.sync.now");
  EXPECT_TRUE(settleUntil([&] { return tabText("account.sync.state").starts_with("Up to date, last synced"); }))
      << tabText("account.sync.state");
}

}  // namespace
}  // namespace accountviewstest
