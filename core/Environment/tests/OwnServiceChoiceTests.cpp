// The person's choice of their own service: a typed address is read, its certificate looked at,
// and only a service the person could check is stored, after the account is signed out of the
// service in use.
#include <gtest/gtest.h>

#include <mutex>

#include "base/MainQueue.hpp"
#include "core/Environment/OwnServiceChoice.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere {
namespace {

// A look that answers what the test sets, for the addresses it was asked about.
class ChoiceCertificateCheck final : public ServiceCertificateCheck {
 public:
  CertificateLook look(const std::string& address) override {
    // look and askedSoFar share this mutex, so a test can poll the addresses while a look runs on
    // another thread.
    std::lock_guard lock(mutex_);
    asked.push_back(address);
    return answer;
  }
  std::vector<std::string> askedSoFar() {
    std::lock_guard lock(mutex_);
    return asked;
  }
  // Tests write this without the lock, so it has to be set before the check whose look will read
  // it.
  CertificateLook answer{CertificateLook::TrustedBySystem{}};
  std::vector<std::string> asked;

 private:
  std::mutex mutex_;
};

class OwnServiceChoiceTest : public ::testing::Test {
 protected:
  // Builds a choice over the fixture's store, certificate check and main queue. The sign-out it is
  // given only counts the call and keeps the completion, so a test decides when, or whether,
  // signing out ends.
  std::shared_ptr<OwnServiceChoice> make(ServiceInUse inUse = {ServiceInUse::Kind::builtIn, {}}, bool builtIn = true) {
    return OwnServiceChoice::make(Settings(store), std::move(inUse), builtIn, check, main,
                                  [this](std::function<void()> done) {
                                    ++signOuts;
                                    pendingSignOut = std::move(done);
                                  });
  }
  // Drains the main queue until the step is no longer Looking, since the result of a look arrives
  // through that queue. A failed ASSERT leaves only this helper, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  void lookedAt(OwnServiceChoice& choice) {
    ASSERT_TRUE(testsupport::eventually([&] {
      main.drain();
      return !std::holds_alternative<OwnServiceChoice::Looking>(choice.step());
    }));
  }
  // Reads through a new Settings over the shared store, so it reports what was written and not
  // what a choice believes.
  std::optional<OwnService> stored() const { return Settings(store).account().ownService(); }

  base::ManualMainQueue main;
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  std::shared_ptr<ChoiceCertificateCheck> check = std::make_shared<ChoiceCertificateCheck>();
  int signOuts = 0;
  // The completion of the latest sign-out. Calling it plays the end of that sign-out; a further
  // sign-out replaces it.
  std::function<void()> pendingSignOut;
};

TEST_F(OwnServiceChoiceTest, ABadAddressStoresNothingAndLooksAtNothing) {
  auto choice = make();
  choice->check("http://box.example");
  // The refusal is there as soon as check returns, with no drain: the address is judged before a
  // look is started.
  EXPECT_EQ(choice->step(), OwnServiceChoice::Step(OwnServiceChoice::Refused{ServiceAddressProblem::notHttps}));
  // After a refusal there is no address to use, so this call must neither sign out nor store.
  choice->use();
  main.drain();
  EXPECT_TRUE(check->askedSoFar().empty());
  EXPECT_EQ(signOuts, 0);
  EXPECT_FALSE(stored());
}

TEST_F(OwnServiceChoiceTest, WhatTheLookFindsDecidesWhatCanBeUsed) {
  using Step = OwnServiceChoice::Step;
  // Sixty-four characters, the length of a SHA-256 digest written in hex.
  const std::string pin(64, 'a');
  struct Case {
    const char* what;
    CertificateLook look;
    Step step;
  } cases[] = {
      {"vouched for by the system",
       {CertificateLook::TrustedBySystem{}},
       OwnServiceChoice::Ready{"https://box.example:8443/", std::nullopt}},
      {"its own certificate, shown to compare",
       {CertificateLook::OwnCertificate{pin}},
       OwnServiceChoice::Ready{"https://box.example:8443/", pin}},
      {"made out to another name",
       {CertificateLook::NotForThisAddress{}},
       OwnServiceChoice::CannotUse{"https://box.example:8443/", {CertificateLook::NotForThisAddress{}}}},
      {"nothing answers",
       {CertificateLook::Unreachable{}},
       OwnServiceChoice::CannotUse{"https://box.example:8443/", {CertificateLook::Unreachable{}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    check->answer = c.look;
    auto choice = make();
    choice->check(" HTTPS://Box.Example:8443 ");
    // Checked before the queue is drained, while the result cannot have been taken over yet.
    EXPECT_EQ(choice->step(), Step(OwnServiceChoice::Looking{"https://box.example:8443/"}));
    ASSERT_NO_FATAL_FAILURE(lookedAt(*choice));
    EXPECT_EQ(choice->step(), c.step);
    if (std::holds_alternative<OwnServiceChoice::CannotUse>(c.step)) {
      choice->use();
      EXPECT_EQ(signOuts, 0) << "nothing to use";
    }
  }
  // The two Ready cases never call use, so finding a usable service must not store it by itself.
  EXPECT_FALSE(stored());
}

TEST_F(OwnServiceChoiceTest, UsingItSignsOutOfTheServiceInUseFirstThenStoresTheTrustedCertificate) {
  const std::string pin(64, 'b');
  check->answer = {CertificateLook::OwnCertificate{pin}};
  auto choice = make();
  choice->check("https://box.example");
  ASSERT_NO_FATAL_FAILURE(lookedAt(*choice));
  choice->use();
  EXPECT_EQ(choice->step(), OwnServiceChoice::Step(OwnServiceChoice::SigningOut{}));
  EXPECT_EQ(signOuts, 1);
  EXPECT_FALSE(stored()) << "nothing stored before the account has left the service in use";
  ASSERT_TRUE(pendingSignOut);
  // Ending the sign-out stores the service and moves the step to Stored within this call; no drain
  // is needed.
  pendingSignOut();
  const OwnService own{"https://box.example/", pin};
  EXPECT_EQ(stored(), own);
  EXPECT_EQ(choice->step(), OwnServiceChoice::Step(OwnServiceChoice::Stored{own}));
  EXPECT_TRUE(choice->changesAtNextStart());

  // Back to the build's own: signed out of the person's service, the choice removed.
  auto next = make({ServiceInUse::Kind::own, own.address});
  // This choice is made as if the program had been started again with the person's service in use,
  // so what is stored matches what runs and nothing is due to change.
  EXPECT_FALSE(next->changesAtNextStart());
  next->useBuiltIn();
  // By now this is the completion handed over by useBuiltIn, not the one already run above.
  pendingSignOut();
  EXPECT_EQ(signOuts, 2);
  EXPECT_FALSE(stored());
  EXPECT_TRUE(next->changesAtNextStart());
}

// Stopping the use of one's own service signs the account out and ends its sync here: while signed
// in the person is asked first, and only a yes signs out and goes back.
TEST_F(OwnServiceChoiceTest, LeavingOnesOwnServiceWhileSignedInAsksFirst) {
  struct Case {
    const char* name;
    bool signedIn;
    std::optional<bool> answer;  // none: not asked
    bool left;
  };
  const Case cases[] = {
      {"signed out: at once", false, std::nullopt, true},
      {"signed in, and yes", true, true, true},
      {"signed in, and no", true, false, false},
  };
  const OwnService own{"https://box.example/", std::nullopt};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Stored anew for each case, because a case that leaves the service removes it.
    Settings(store).account().setOwnService(own);
    signOuts = 0;
    auto choice = make({ServiceInUse::Kind::own, own.address});
    choice->leave(c.signedIn);
    if (c.answer) {
      EXPECT_EQ(choice->step(), OwnServiceChoice::Step(OwnServiceChoice::AskingToLeave{}));
      EXPECT_EQ(signOuts, 0) << "nothing happens before the answer";
      EXPECT_EQ(stored(), own);
      if (*c.answer)
        choice->useBuiltIn();
      else
        choice->dismiss();
    }
    // A signed-out account goes through the sign-out as well, so the first case also expects one.
    // In the "no" case nothing was signed out and pendingSignOut still holds the completion of the
    // case before, which must not run again.
    if (signOuts > 0) pendingSignOut();
    EXPECT_EQ(signOuts, c.left ? 1 : 0);
    EXPECT_EQ(stored().has_value(), !c.left);
    EXPECT_EQ(choice->changesAtNextStart(), c.left);
  }
}

TEST_F(OwnServiceChoiceTest, ALookOrASignOutOvertakenByAnotherStepIsDropped) {
  auto choice = make();
  check->answer = {CertificateLook::OwnCertificate{std::string(64, 'c')}};
  choice->check("https://first.example");
  choice->dismiss();
  // Dismissing does not keep the look from being made. Waiting until the address was asked for
  // shows that the look really started before its result is expected to be ignored.
  ASSERT_TRUE(testsupport::eventually([&] { return check->askedSoFar().size() == 1; }));
  main.drain();
  // A result that arrives after the dismissal must not turn the step into Ready.
  EXPECT_EQ(choice->step(), OwnServiceChoice::Step(OwnServiceChoice::Idle{}));

  choice->check("https://second.example");
  ASSERT_NO_FATAL_FAILURE(lookedAt(*choice));
  choice->use();
  choice->dismiss();
  // The completion arrives although the choice was dismissed meanwhile. It has to notice this, or
  // a service the person turned away from would be stored.
  pendingSignOut();
  EXPECT_FALSE(stored()) << "dismissed while signing out";
}

// First writes and reads back a service with a certificate, one without, and none; then puts
// malformed values into the store and expects them to read as no service at all.
TEST(OwnServiceSetting, OnlyAStoredFormTheProgramWritesReadsBack) {
  auto store = std::make_shared<MemoryStore>();
  Settings settings(store);
  const OwnService pinned{"https://box.example:8443/", std::string(64, 'e')};
  settings.account().setOwnService(pinned);
  EXPECT_EQ(settings.account().ownService(), pinned);
  settings.account().setOwnService(OwnService{"https://box.example/", std::nullopt});
  EXPECT_EQ(settings.account().ownService(), (OwnService{"https://box.example/", std::nullopt}));
  settings.account().setOwnService(std::nullopt);
  EXPECT_FALSE(settings.account().ownService());

  // In order: plain http, a path after the host, a capital in the host, a certificate value that
  // is too short, one that is a number, no address, and a bare string in place of an object. A bad
  // certificate value discards the whole entry, not just the certificate, so an address is never
  // read back without the certificate stored beside it.
  struct Case {
    const char* stored;
  } cases[] = {
      {R"({"address":"http://box.example/"})"},
      {R"({"address":"https://box.example/v1/"})"},
      {R"({"address":"https://Box.example/"})"},
      {R"({"address":"https://box.example/","certificateSHA256":"AB"})"},
      {R"({"address":"https://box.example/","certificateSHA256":7})"},
      {R"({"certificateSHA256":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})"},
      {R"("https://box.example/")"},
  };
  for (const auto& c : cases) {
    // Written past the setter, straight under the key the settings read. With a different key the
    // cases would pass without testing anything, since no service is stored at this point.
    store->setData(base::ByteView(base::bytesOf(c.stored)), "ownService");
    EXPECT_FALSE(settings.account().ownService()) << c.stored;
  }
}

}  // namespace
}  // namespace tallowmere
