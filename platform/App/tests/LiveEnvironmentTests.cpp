#include <gtest/gtest.h>

#include <QCoreApplication>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "base/Files.hpp"
#include "base/UUID.hpp"
#include "core/Account/AccountKeyStore.hpp"
#include "core/App/StatusItemDisplay.hpp"
#include "core/Diagnostics/SigningFacts.hpp"
#include "core/Environment/LoginCheck.hpp"
#include "core/Environment/Notifier.hpp"
#include "core/Formats/SavedVoices.hpp"
#include "core/Playback/EnginePlayback.hpp"
#include "core/Secrets/Identifiers.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Settings/SpeechModels.hpp"
#include "core/Transcription/OpenAIKeyCheck.hpp"
#include "core/Transcription/TranscriptionTransport.hpp"
#include "packages/logging/Log.hpp"
#include "platform/App/AutostartLoginItem.hpp"
#include "platform/App/DebugInstance.hpp"
#include "platform/App/DebugSyncPace.hpp"
#include "platform/App/LiveEnvironment.hpp"
#include "platform/App/PolkitLoginCheck.hpp"
#include "platform/App/SingleInstance.hpp"
#include "platform/App/SystemMachine.hpp"
#include "platform/Capture/IdleSleepGuard.hpp"
#include "platform/Capture/LinuxCaptureEngine.hpp"
#include "platform/Library/Exiv2ImageMetadata.hpp"
#include "platform/Meeting/TesseractTextRecognizer.hpp"
#include "platform/Network/CurlCertificateCheck.hpp"
#include "platform/Secrets/SecretServiceAccountKeyStore.hpp"
#include "platform/Secrets/SecretServiceStore.hpp"
#include "platform/Settings/JSONFileStore.hpp"
#include "platform/Store/PathFolderAccess.hpp"
#include "platform/Transcription/CurlTranscriptionTransport.hpp"

#ifdef TALLOWMERE_SERVICE_DOUBLE
#include <chrono>
#include <mutex>
#include <vector>

#include "core/ServiceDouble/FakeService.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"
#endif

namespace {

using namespace tallowmere;
using tallowmere::platform::LiveEnvironment;
namespace fs = std::filesystem;

// A home of its own, and a program folder with the documents installed beside the program.
class LiveEnvironmentTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("tallowmere-live-" + base::UUID::random().text());
    fs::create_directories(root_ / "program");
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "DBUS_SESSION_BUS_ADDRESS",
                             "DBUS_SYSTEM_BUS_ADDRESS", "TALLOWMERE_DOUBLE_ADDRESS", "TALLOWMERE_DOUBLE_CERTIFICATE",
                             "TALLOWMERE_INSTANCE", "TALLOWMERE_SYNC_POLL_SECONDS", "XDG_RUNTIME_DIR"}) {
      if (const char* value = std::getenv(name))
        saved_.emplace_back(name, value);
      else
        saved_.emplace_back(name, std::nullopt);
    }
    ::unsetenv("TALLOWMERE_DOUBLE_ADDRESS");
    ::unsetenv("TALLOWMERE_DOUBLE_CERTIFICATE");
    ::unsetenv("TALLOWMERE_INSTANCE");
    ::unsetenv("TALLOWMERE_SYNC_POLL_SECONDS");
    ::setenv("HOME", (root_ / "home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    // No bus of the machine's: the keyring and logind are not asked, and nothing waits for them.
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (root_ / "no-session-bus").string()).c_str(), 1);
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (root_ / "no-system-bus").string()).c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_)
      value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  void installModels(const std::string& text) { std::ofstream(root_ / "program" / OpenAIModels::fileName) << text; }
  AppEnvironment make(std::function<void(const std::string&)> doubleCodeShown = nullptr) {
    auto env = LiveEnvironment::make({root_ / "program" / "tallowmere", std::make_shared<StatusItemDisplay>(),
                                      [](std::string_view key) { return std::string(key); },
                                      LiveEnvironment::secretStore(), identifiers_, std::move(doubleCodeShown)});
    // No environment fails this test alone, not the whole shard.
    if (!env) throw std::runtime_error("no environment was made");
    EXPECT_EQ(env->identifiers, identifiers_) << "the identifiers read before the environment was made";
    return std::move(*env);
  }
  // The lines of the log in this category that carry this code.
  static int loggedLines(const AppEnvironment& env, const std::string& category, const std::string& code) {
    int count = 0;
    for (const auto& line : env.log->recentLines(2000)) count += line.category == category && line.code == code;
    return count;
  }

  fs::path root_;
  const Identifiers identifiers_{.userID = base::UUID::random(),
                                 .installID = base::UUID::random(),
                                 .deviceID = base::UUID::random(),
                                 .werePersisted = true};

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

template <typename Real, typename Interface>
bool isLive(const std::shared_ptr<Interface>& slot) {
  return std::dynamic_pointer_cast<Real>(slot) != nullptr;
}

TEST_F(LiveEnvironmentTest, EverySlotIsTheLinuxServiceExceptThoseWhosePartIsNotBuilt) {
  installModels(OpenAIModels::builtIn().encoded());
  const auto env = make();
  EXPECT_EQ(env.dataFolder, root_ / "data" / "tallowmere");
  EXPECT_TRUE(isLive<platform::SecretServiceStore>(env.secrets));
  EXPECT_TRUE(isLive<platform::SystemMachine>(env.machine));
  EXPECT_TRUE(isLive<platform::LinuxCaptureEngine>(env.recording.capture));
  EXPECT_TRUE(isLive<platform::IdleSleepGuard>(env.recording.sleepGuard));
  EXPECT_TRUE(isLive<platform::Exiv2ImageMetadata>(env.media.imageMetadata));
  EXPECT_TRUE(isLive<platform::PathFolderAccess>(env.files.folders));
  EXPECT_TRUE(isLive<platform::PolkitLoginCheck>(env.loginCheck));
  EXPECT_TRUE(isLive<platform::SecretServiceAccountKeyStore>(env.account.accountKeys));
  EXPECT_TRUE(isLive<platform::AutostartLoginItem>(env.loginItem));
  EXPECT_TRUE(isLive<platform::TesseractTextRecognizer>(env.media.textRecognizer)) << "names are read from screenshots";
  EXPECT_TRUE(isLive<platform::CurlTranscriptionTransport>(env.transcription.transcriptionTransport));
  EXPECT_TRUE(isLive<OpenAIKeyCheck>(env.transcription.keyCheck));
  EXPECT_TRUE(isLive<EnginePlayback>(env.media.trackPlayback));
  EXPECT_TRUE(env.transcription.makeTranscriber(TranscriptionEngine::openAI, env))
      << "the own key's transcriber can be made";
  EXPECT_TRUE(env.recording.recordingWritesOnItsOwn);
  EXPECT_TRUE(env.files.watchesRecordingFolders);

  // No service address is configured: a build with the service double talks to it through the
  // real HTTPS client, any other build has no service.
#ifdef TALLOWMERE_SERVICE_DOUBLE
  const auto* https = dynamic_cast<const HttpsServiceClient*>(env.account.service.get());
  ASSERT_NE(https, nullptr);
  EXPECT_TRUE(https->environment().baseURL.starts_with("https://127.0.0.1:"));
  EXPECT_TRUE(env.account.service->account().signInParameters("ada@example.com").has_value()) << "the double answers";
#else
  EXPECT_TRUE(isLive<NoService>(env.account.service));
#endif
  // Not built yet, each behind its named inert stand-in: the on-device speech models, saved
  // voices, code-signing facts (no such thing here). The notifier is the shell's, which routes
  // its clicks.
  EXPECT_TRUE(isLive<SpeechModelsNotBuilt>(env.transcription.speechModels));
  EXPECT_TRUE(isLive<NoSavedVoices>(env.savedVoices));
  EXPECT_TRUE(isLive<NoSigningFacts>(env.signing));
  EXPECT_TRUE(isLive<NoNotifier>(env.notifier));
}

TEST_F(LiveEnvironmentTest, TheModelsDocumentBesideTheProgramIsReadAtLaunchAndAFaultyOneIsLoggedOnce) {
  auto pointed = OpenAIModels::builtIn();
  pointed.baseURL = "https://speech.test:8443/";
  pointed.partSeconds = 300;
  struct Case {
    std::string installed;
    std::optional<std::string> text;  // none: no document installed
    bool loaded;
    OpenAIModels models;
  };
  const std::vector<Case> cases = {
      {"a document of its own", pointed.encoded(), true, pointed},
      {"none", std::nullopt, false, OpenAIModels::builtIn()},
      {"one that is not JSON", "{\"formatVersion\": 3,", false, OpenAIModels::builtIn()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.installed);
    fs::remove(root_ / "program" / OpenAIModels::fileName);
    fs::remove_all(root_ / "data");
    if (c.text) installModels(*c.text);
    const auto env = make();
    EXPECT_EQ(env.transcription.openAIModels->loaded(), c.loaded);
    EXPECT_EQ(env.transcription.openAIModels->models(), c.models);
    EXPECT_EQ(loggedLines(env, "engine", "format.unreadable"), c.loaded ? 0 : 1);
  }
}

#ifdef TALLOWMERE_SERVICE_DOUBLE
// The status the transcription route through the service answers a request without a valid
// session; none when no answer came (the transport refused the double's certificate, say).
std::optional<int> transcriptionRouteStatus(const AppEnvironment& env) {
  const auto transport = env.account.service->transcriptionTransport();
  const auto base = env.account.service->transcriptionBaseURL();
  if (!transport || !base) return std::nullopt;
  const auto body = base::bytesOf("--cut\r\n\r\n--cut--\r\n");
  const TransportRequest request{
      body, "multipart/form-data; boundary=cut", *base + "v1/transcriptions", "no-session", {}};
  const auto outcome = transport->send(request, nullptr, {});
  const auto* reply = std::get_if<TransportReply>(&outcome);
  return reply ? std::optional(reply->status) : std::nullopt;
}

// The service of a debug build is a double on loopback: the program's own one, whose codes the
// person is shown, or the double program named by the settings, whose codes it prints itself.
// Either way the service answers, and so does the transcription route through it, which trusts
// the same certificate as the service client.
TEST_F(LiveEnvironmentTest, ADebugBuildsServiceIsADoubleWhoseCodesAndTranscriptionRouteReachThePerson) {
  auto shared = std::make_shared<FakeService>([] { return std::chrono::system_clock::now(); });
  platform::DoubleFront front(shared, {.port = 0, .certificateFolder = root_ / "double"});
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "the double program named by the settings" : "the program's own double");
    if (named) {
      ::setenv("TALLOWMERE_DOUBLE_ADDRESS", front.address().c_str(), 1);
      ::setenv("TALLOWMERE_DOUBLE_CERTIFICATE", front.certificateFile().c_str(), 1);
    }
    std::mutex lock;
    std::vector<std::string> shown;
    auto env = make([&](const std::string& code) {
      std::lock_guard held(lock);
      shown.push_back(code);
    });
    ASSERT_TRUE(env.account.service->account().signUpStart("ada@example.com").has_value()) << "the double answers";
    {
      std::lock_guard held(lock);
      if (named) {
        EXPECT_TRUE(shown.empty()) << "the double program prints its own codes";
        EXPECT_TRUE(shared->account().latestCode("ada@example.com").has_value()) << "the named double was asked";
      } else {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].size(), 6u) << shown[0];
        EXPECT_FALSE(shared->account().latestCode("ada@example.com").has_value());
      }
    }
    const auto status = transcriptionRouteStatus(env);
    ASSERT_TRUE(status.has_value()) << "the route's transport trusts the double's certificate";
    EXPECT_EQ(*status, 401);
  }
}
#endif

#ifdef TALLOWMERE_SERVICE_DOUBLE
// The person's own service, named in the settings, comes before the build's own (the double here):
// the client at its address trusts exactly the certificate whose fingerprint was kept, and so does
// the transcription route at that address.
TEST_F(LiveEnvironmentTest, TheOwnServiceOfTheSettingsIsTalkedToThroughItsTrustedCertificateAlone) {
  // The client of a service at an address watches Qt's view of the network, as in the program.
  int argc = 1;
  char name[] = "platform_tests";
  char* argv[] = {name, nullptr};
  QCoreApplication application(argc, argv);
  auto own = std::make_shared<FakeService>([] { return std::chrono::system_clock::now(); });
  platform::DoubleFront front(own);
  const auto look = platform::CurlCertificateCheck().look(front.address());
  const auto* certificate = std::get_if<CertificateLook::OwnCertificate>(&look.value);
  ASSERT_NE(certificate, nullptr);
  std::string other = certificate->sha256;
  other[0] = other[0] == 'a' ? 'b' : 'a';
  const auto settingsFile = platform::JSONFileStore::defaultFile();
  ASSERT_TRUE(settingsFile);
  fs::create_directories(settingsFile->parent_path());
  for (const auto& pin : {certificate->sha256, other}) {
    const bool trusted = pin == certificate->sha256;
    SCOPED_TRACE(trusted ? "the certificate it presents" : "another certificate");
    Settings(std::make_shared<platform::JSONFileStore>(*settingsFile))
        .account()
        .setOwnService(OwnService{front.address(), pin});
    auto env = make();
    EXPECT_EQ(env.account.serviceInUse, (ServiceInUse{ServiceInUse::Kind::own, front.address()}));
    EXPECT_TRUE(env.account.hasBuiltInService) << "this build has its double to go back to";
    EXPECT_TRUE(isLive<platform::CurlCertificateCheck>(env.account.certificateCheck));
    const auto* https = dynamic_cast<const HttpsServiceClient*>(env.account.service.get());
    ASSERT_NE(https, nullptr);
    EXPECT_EQ(https->environment().baseURL, front.address());
    EXPECT_EQ(env.account.service->account().signUpStart("ada@example.com").has_value(), trusted);
    EXPECT_EQ(transcriptionRouteStatus(env).has_value(), trusted) << "the route trusts the same certificate";
  }
  EXPECT_TRUE(own->account().latestCode("ada@example.com").has_value());
}
#endif

// The debug settings for trying two computers on one machine: an instance name of plain
// lower-case letters and digits, and a poll of whole seconds up to the usual five minutes.
TEST(DebugSettings, AnInstanceNameAndAPollAreTakenOnlyInTheirPlainForm) {
  const std::pair<const char*, std::optional<std::string>> names[] = {
      {"second", "second"},     {"b2", "b2"},          {nullptr, std::nullopt}, {"", std::nullopt},
      {"Second", std::nullopt}, {"a-b", std::nullopt}, {"../up", std::nullopt}, {"seventeenletterss", std::nullopt},
  };
  for (const auto& [setting, name] : names)
    EXPECT_EQ(platform::DebugInstance::nameOf(setting), name) << (setting ? setting : "(none)");
  const std::pair<const char*, std::optional<double>> polls[] = {
      {"5", 5.0},           {"300", 300.0},         {nullptr, std::nullopt},
      {"0", std::nullopt},  {"301", std::nullopt},  {"2.5", std::nullopt},
      {"-4", std::nullopt}, {"soon", std::nullopt},
  };
  for (const auto& [setting, seconds] : polls)
    EXPECT_EQ(platform::DebugSyncPace::pollSecondsOf(setting), seconds) << (setting ? setting : "(none)");
}

#ifdef TALLOWMERE_SERVICE_DOUBLE
// A second computer of a debug build shares nothing with the first on this machine: not the data
// folder, the settings file, the keyring items or the single-instance lock; and it asks for
// changes as often as it is told to.
TEST_F(LiveEnvironmentTest, ASecondComputerOfADebugBuildKeepsItsOwnFoldersKeyringItemsAndLock) {
  ::setenv("TALLOWMERE_INSTANCE", "second", 1);
  ::setenv("TALLOWMERE_SYNC_POLL_SECONDS", "4", 1);
  ::setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
  const auto env = make();
  EXPECT_EQ(env.dataFolder, root_ / "data" / "tallowmere-second");
  EXPECT_EQ(platform::JSONFileStore::defaultFile(), root_ / "config" / "tallowmere-second" / "settings.json");
  const auto secrets = std::dynamic_pointer_cast<platform::SecretServiceStore>(LiveEnvironment::secretStore());
  ASSERT_NE(secrets, nullptr);
  EXPECT_EQ(secrets->service(), "app.tallowmere.second");
  EXPECT_EQ(platform::SingleInstance::lockFile(), root_ / "app.tallowmere.second.lock");
  EXPECT_EQ(env.account.syncPollSeconds, 4.0);
  ::unsetenv("TALLOWMERE_INSTANCE");
  ::unsetenv("TALLOWMERE_SYNC_POLL_SECONDS");
  EXPECT_EQ(platform::SingleInstance::lockFile(), root_ / platform::SingleInstance::lockFileName) << "the usual one";
  EXPECT_EQ(make().account.syncPollSeconds, std::nullopt);
}
#endif

}  // namespace
