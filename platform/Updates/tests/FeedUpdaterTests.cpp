/*
 * Drives the real updater, controller and model against a loopback HTTPS server with scripted
 * answers, and checks what ends up on disk and in the model. The fixture builds a signed feed
 * around an archive, queues the answers, then makes the objects and starts a check. Results come
 * back through a main queue that runs only when drained, so each test alternates draining with
 * polling until the session is over. Replacing the program is simulated: the relaunch callback
 * just records the path it was given.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/Base64.hpp"
#include "base/Digest.hpp"
#include "base/Hex.hpp"
#include "base/MainQueue.hpp"
#include "base/UUID.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "core/Settings/UpdateSettings.hpp"
#include "core/Updates/UpdateTimers.hpp"
#include "core/Updates/UpdaterController.hpp"
#include "core/Updates/UpdatesModel.hpp"
#include "core/Updates/tests/UpdatesModelProbe.hpp"
#include "packages/config/Ed25519.hpp"
#include "platform/Updates/FeedUpdater.hpp"
#include "platform/Updates/tests/UpdateArchiveFixture.hpp"
#include "testsupport/Eventually.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace tallowmere::platform {
namespace {

namespace fs = std::filesystem;
using Server = tallowmere::testing::ScriptedHttpsServer;

// A view into the text, not a copy: the string must outlive its use.
base::ByteView feedUpdaterTestBytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// No timer fires during these tests: the updater answers well within its deadlines.
class StillTimers final : public UpdateTimers {
 public:
  struct Still final : Timer {
    void cancel() override {}
  };
  // The caller gets a real handle it can cancel, but the callback is dropped and so never runs.
  std::shared_ptr<Timer> after(double, std::function<void()>) override { return std::make_shared<Still>(); }
};

// The updates model and the driver over the real updater, reading a feed from a loopback server.
class FeedUpdaterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("feed-updater-" + base::UUID::random().text());
    fs::create_directories(folder);
  }
  void TearDown() override {
    // The controller was made from a reference to the model, so it is let go first. The drain then
    // runs what is still queued before the folder is removed.
    controller.reset();
    model.reset();
    main.drain();
    fs::remove_all(folder);
  }

  // Gives the text of the ".sig" answer: the Ed25519 signature over the exact feed bytes, in
  // base64.
  std::string sign(const std::string& text, const base::Bytes& key) const {
    return base::base64::encode(*marlowgate::ed25519::sign(key, feedUpdaterTestBytes(text)));
  }
  // Builds a feed with one item. `channel` is spliced in as raw JSON, so it is either empty or
  // begins with a comma. `lengthChange` makes the declared length wrong: -10 declares ten bytes
  // fewer than the archive has, while the digest stays right.
  std::string feed(const std::string& build, const std::string& channel, const std::string& url,
                   const std::string& archive, std::int64_t lengthChange = 0) const {
    const auto digest = base::hex::encode(*base::digest::sha256(feedUpdaterTestBytes(archive)));
    return R"({"items": [{"build": ")" + build + R"(", "version": "1.5", "notes": "Faster")" + channel +
           R"(, "archives": {"x86_64": {"url": ")" + url + R"(", "length": )" +
           std::to_string(std::int64_t(archive.size()) + lengthChange) + R"(, "sha256": ")" + digest + R"("}}}]})";
  }

  // Builds the chain from settings to updater and starts it. The server's answers and, for an
  // installable copy, `layout` must be set before, because the setup takes the address and the
  // layout as they are at this moment.
  void make(bool installable) {
    auto env = AppEnvironment::make(
        folder / "data", std::make_shared<MemoryStore>(), std::make_shared<MemorySecretStore>(),
        std::make_shared<FixedMachine>(FixedMachine::Facts{}), AppInfo{"1.4", "140", "abc", false}, false);
    env.settings.updates().setUpdatesOn(false);  // no launch check: each case asks for its own
    model = std::make_unique<UpdatesModel>(env, main);
    controller = UpdaterController::make(*model,
                                         {.isIdleForUpdate = [] { return true; },
                                          .noteRequiredUpdate = [] {},
                                          .now = [] { return std::chrono::system_clock::now(); }},
                                         std::make_shared<StillTimers>());
    // The running build is 140, as in the AppInfo above, so a feed offering 150 is newer and one
    // offering 130 is older. The public key is derived from `privateKey`, so only feeds signed
    // with that key are accepted.
    FeedUpdater::Setup setup{.feedAddress = server->address("feed.json"),
                             .publicKey = *marlowgate::ed25519::publicKeyOf(privateKey),
                             .limits = {.idle = std::chrono::seconds(60),
                                        .total = std::nullopt,
                                        .connect = std::chrono::seconds(60),
                                        .certificateAuthorities = server->certificateFile()},
                             .layout = installable ? std::optional(layout) : std::nullopt,
                             .cacheFolder = folder / "cache",
                             .runningBuild = 140,
                             .architecture = "x86_64",
                             .now = [] { return std::chrono::system_clock::now(); },
                             .relaunch =
                                 [this](const fs::path& program) {
                                   relaunched = program;
                                   return true;
                                 }};
    auto updater = std::make_unique<FeedUpdater>(setup, controller, main);
    // Taken before the move below, after which the unique_ptr here is empty.
    feedUpdater = updater.get();
    controller->start(std::move(updater));
  }
  // Presses update-now and runs the main queue until the updater's session is over.
  void updateNow() {
    // The model is asked rather than the updater, so the whole way from the button to the relaunch
    // is covered.
    model->installNow();
    ASSERT_TRUE(tallowmere::testsupport::eventually([&] {
      main.drain();
      // An ended session is not enough: calls to the model may still be queued, and the checks
      // that follow would miss their effect.
      return !feedUpdater->sessionInProgress() && main.pendingCount() == 0;
    }));
  }

  fs::path folder;
  std::unique_ptr<Server> server = std::make_unique<Server>();
  base::ManualMainQueue main;
  base::Bytes privateKey = base::Bytes(32, 3);
  // InstallLayout has no default constructor, so this is a placeholder; tests that install assign
  // a root inside `folder` before make(true).
  InstallLayout layout{fs::temp_directory_path() / "unused"};
  std::unique_ptr<UpdatesModel> model;
  std::shared_ptr<UpdaterController> controller;
  FeedUpdater* feedUpdater = nullptr;
  // Empty as long as no relaunch was asked for, which is how the tests tell a staged update from
  // an installed one.
  std::optional<fs::path> relaunched;
};

// Walks one good release and a series of spoiled ones through update-now. Whatever is wrong, the
// outcome must be the same on disk: no version folder, no "current" link and no relaunch.
TEST_F(FeedUpdaterTest, OnlyASignedFeedAndAMatchingArchiveAreInstalled) {
  const auto release = testing::goodRelease("new");
  using Code = UpdateFailureCode;
  using Answers = std::vector<Server::Answer>;
  // A valid key, but not the one the updater is given, so its signatures are well formed and still
  // have to be refused.
  const base::Bytes otherKey(32, 4);
  // Each case gets a server of its own; its answers are made once its address is known.
  struct Case {
    const char* name;
    // A function, because the feed has to name the archive's address and that is known only once
    // the case's server exists.
    std::function<Answers(const std::string& archiveURL)> answers;  // feed, signature, archive
    bool installed;
    // Failures come in two kinds. A feed that is refused sets only `checkFailed`; an archive that
    // is refused after a good feed sets a failure code. An item that is merely not offered, such
    // as an older build, sets neither.
    std::optional<Code> failure;
    bool checkFailed;
  };
  // Signs with the key it is given, so the same helper makes the "wrong key" case. The archive may
  // differ from the one the feed describes.
  auto signedFeed = [&](const std::string& text, const base::Bytes& key, std::optional<std::string> archive) {
    Answers answers{{200, {}, text}, {200, {}, sign(text, key)}};
    if (archive) answers.push_back({200, {}, *archive});
    return answers;
  };
  const std::vector<Case> cases{
      {"good", [&](auto url) { return signedFeed(feed("150", "", url, release), privateKey, release); }, true,
       std::nullopt, false},
      {"one byte changed",
       [&](auto url) {
         const auto good = feed("150", "", url, release);
         auto changed = good;
         // Changes "Faster" to "faster" in the notes. The feed is still valid JSON and only the
         // signature, made over the unchanged text, can give it away.
         changed[changed.find("Faster")] = 'f';
         return Answers{{200, {}, changed}, {200, {}, sign(good, privateKey)}};
       },
       false, std::nullopt, true},
      {"wrong key", [&](auto url) { return signedFeed(feed("150", "", url, release), otherKey, release); }, false,
       std::nullopt, true},
      {"http archive",
       [&](auto) { return signedFeed(feed("150", "", "http://127.0.0.1/next.tar.gz", release), privateKey, release); },
       false, std::nullopt, true},
      {"redirect",
       [&](auto url) {
         // One answer is enough: the redirect is not followed, so the feed already counts as
         // unreadable.
         return Answers{{302, {{"Location", url}}, ""}};
       },
       false, std::nullopt, true},
      {"digest mismatch",
       [&](auto url) { return signedFeed(feed("150", "", url, release), privateKey, testing::goodRelease("evil")); },
       false, Code::signatureInvalid, false},
      {"longer than declared",
       [&](auto url) { return signedFeed(feed("150", "", url, release, -10), privateKey, release); }, false,
       Code::signatureInvalid, false},
      {"older build", [&](auto url) { return signedFeed(feed("130", "", url, release), privateKey, release); }, false,
       std::nullopt, false},
      {"beta item on release",
       [&](auto url) { return signedFeed(feed("150", R"(, "channel": "beta")", url, release), privateKey, release); },
       false, std::nullopt, false},
  };
  int index = 0;
  for (const auto& c : cases) {
    server = std::make_unique<Server>();
    // A root for each case ("root-1", "root-2" and so on), so the version installed by the good
    // case cannot be mistaken for the result of a later one.
    layout = InstallLayout(folder / ("root-" + std::to_string(++index)));
    // Cleared by hand, since the fixture lives through all the cases.
    relaunched.reset();
    // Queued in the order the updater asks: feed, signature, archive.
    for (const auto& answer : c.answers(server->address("next.tar.gz"))) server->answer(answer);
    make(true);
    updateNow();
    EXPECT_EQ(relaunched.has_value(), c.installed) << c.name;
    // The good case must have moved "current" to 150; in the others the link must not exist at
    // all.
    EXPECT_EQ(layout.currentBuild(), c.installed ? std::optional<std::int64_t>(150) : std::nullopt) << c.name;
    EXPECT_EQ(fs::exists(layout.version(150)), c.installed) << c.name;
    EXPECT_EQ(model->failure() ? std::optional(model->failure()->code) : std::nullopt, c.failure) << c.name;
    EXPECT_EQ(model->checkFailed(), c.checkFailed) << c.name;
    EXPECT_FALSE(model->downloading()) << c.name;
    if (c.installed) {
      // The relaunch goes through the "current" link and not the numbered folder, so it starts
      // whatever version the switch has just selected.
      EXPECT_EQ(*relaunched, layout.currentProgram()) << c.name;
    }
    EXPECT_TRUE(fs::is_empty(folder / "cache")) << c.name << ": no archive is left behind";
  }
}

// The feed's address is held to the one https rule before anything is made or fetched.
TEST(FeedUpdaterAddressTest, StartRefusesAFeedAddressTheHttpsRuleRefuses) {
  const auto folder = fs::temp_directory_path() / ("feed-updater-address-" + base::UUID::random().text());
  base::ManualMainQueue main;
  // A port and a numeric host are accepted. Refused are plain http, a user name before the host,
  // port 0 and a space in the host.
  struct Case {
    const char* address;
    bool started;
  } cases[] = {
      {"https://updates.example/feed.json", true},    {"https://127.0.0.1:8443/feed.json", true},
      {"http://updates.example/feed.json", false},    {"https://owner@updates.example/feed.json", false},
      {"https://updates.example:0/feed.json", false}, {"https://updates example/feed.json", false},
  };
  for (const auto& c : cases) {
    FeedUpdater::Setup setup;
    setup.feedAddress = c.address;
    setup.cacheFolder = folder / "cache";
    // No delegate is given, as only the result of start() is looked at and no check is begun.
    FeedUpdater updater(setup, {}, main);
    EXPECT_EQ(updater.start().has_value(), c.started) << c.address;
  }
  main.drain();
  fs::remove_all(folder);
}

// Separates the two halves of an install. The background check may download and unpack, but the
// running version must stay the current one until installOnQuit() is called.
TEST_F(FeedUpdaterTest, ABackgroundCheckStagesTheUpdateAndSwitchesOnlyAtQuit) {
  const auto release = testing::goodRelease("new");
  const auto good = feed("150", "", server->address("next.tar.gz"), release);
  for (const auto& answer :
       std::vector<Server::Answer>{{200, {}, good}, {200, {}, sign(good, privateKey)}, {200, {}, release}})
    server->answer(answer);
  // Set before make(), which copies the layout into the updater's setup.
  layout = InstallLayout(folder / "root");
  make(true);
  feedUpdater->setAutomaticallyDownloads(true);
  // Called directly because make() turns updates off, so no check starts by itself.
  feedUpdater->checkForUpdatesInBackground();
  ASSERT_TRUE(tallowmere::testsupport::eventually([&] {
    main.drain();
    return !feedUpdater->sessionInProgress() && main.pendingCount() == 0;
  }));
  EXPECT_EQ(model->waiting(), (UpdateAvailable{150, "1.5", "Faster"}));
  EXPECT_TRUE(probeOf(*model).waitingDownloaded());
  EXPECT_TRUE(fs::exists(layout.version(150) / "bin/tallowmere"));
  // An empty optional here means there is no "current" link yet; staging alone must not create
  // one.
  EXPECT_FALSE(layout.currentBuild()) << "staged, not switched";
  EXPECT_FALSE(relaunched);
  feedUpdater->installOnQuit();
  // The switch needs no further queue run: the link is read right after the call.
  EXPECT_EQ(layout.currentBuild(), 150);
  EXPECT_EQ(ReleaseNotes::read(folder / "data").builds.size(), 1u) << "the feed's notes are kept";
}

// With no layout the updater can still check and offer, but it has nowhere to install. Update-now
// must then be answered at once in the model, without a download.
TEST_F(FeedUpdaterTest, ACopyThatDidNotInstallItselfOffersButAnswersCouldNotStart) {
  const auto release = testing::goodRelease("new");
  const auto good = feed("150", "", server->address("next.tar.gz"), release);
  // Only the feed and its signature are queued, as the test expects no third request.
  server->answer({200, {}, good});
  server->answer({200, {}, sign(good, privateKey)});
  make(false);
  model->checkNow(UpdatesModel::Origin::menu, std::chrono::system_clock::now());
  ASSERT_TRUE(tallowmere::testsupport::eventually([&] {
    main.drain();
    return !feedUpdater->sessionInProgress() && main.pendingCount() == 0;
  }));
  EXPECT_EQ(model->waiting(), (UpdateAvailable{150, "1.5", "Faster"})) << "offered";
  model->installNow();
  // Checked without draining the queue, so the refusal has to come within the installNow() call
  // itself.
  EXPECT_TRUE(model->couldNotStart());
  EXPECT_FALSE(model->downloading());
  EXPECT_EQ(server->requests().size(), 2u) << "no archive was fetched";
}

}  // namespace
}  // namespace tallowmere::platform
