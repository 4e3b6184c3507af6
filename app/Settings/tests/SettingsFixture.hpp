#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QUrl>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/Panel/tests/PanelFixture.hpp"
#include "app/Settings/AcknowledgementsWindow.hpp"
#include "app/Settings/SettingsWindow.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Environment/LoginCheck.hpp"
#include "core/Environment/LoginItem.hpp"
#include "core/Environment/ServiceInUse.hpp"
#include "core/Transcription/OpenAIKeyCheck.hpp"
#include "platform/Secrets/SecretServiceStore.hpp"
#include "platform/Secrets/tests/PrivateKeyring.hpp"
#include "platform/Settings/JSONFileStore.hpp"
#include "platform/Store/PathFolderAccess.hpp"
#include "platform/Transcription/CurlKeyCheckTransport.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"

namespace settingstest {

using namespace appmodeltest;
using namespace tallowmere::app::settings;
namespace fs = std::filesystem;

// The key check's one address, answered by a server on loopback that the check is told to trust
// while `trusted` holds; otherwise the check goes by the system's certificates, which do not hold
// the server's own.
class LoopbackKeyCheck final : public tallowmere::KeyCheckTransport {
 public:
  LoopbackKeyCheck(tallowmere::testing::ScriptedHttpsServer& server, const bool& trusted)
      : server_(server), trusted_(trusted) {}
  Answer ask(const std::string& address, const std::string& bearer) override {
    EXPECT_EQ(address, tallowmere::OpenAIKeyCheck::endpoint) << "the key goes only to the service's models list";
    auto settings = tallowmere::platform::CurlKeyCheckTransport::defaultSettings();
    if (trusted_) settings.certificateAuthorities = server_.certificateFile();
    return tallowmere::platform::CurlKeyCheckTransport(settings).ask(server_.address("v1/models"), bearer);
  }

 private:
  tallowmere::testing::ScriptedHttpsServer& server_;
  const bool& trusted_;
};

// Answers the folder and file choosers as scripted; an empty script is a cancel.
class ScriptedChooser final : public FileChooser {
 public:
  std::optional<fs::path> chooseFolder(QWidget&, const std::optional<fs::path>& start, const QString&,
                                       const QString& message) override {
    starts.push_back(start);
    messages.push_back(message.toStdString());
    return next();
  }
  std::optional<fs::path> chooseJSONFile(QWidget&, const QString& suggestedName) override {
    suggested.push_back(suggestedName.toStdString());
    return next();
  }
  std::optional<fs::path> chooseTextFile(QWidget&, const QString& suggestedName) override {
    suggested.push_back(suggestedName.toStdString());
    return next();
  }
  std::optional<fs::path> next() {
    if (answers.empty()) return std::nullopt;
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<std::optional<fs::path>> answers;
  std::vector<std::optional<fs::path>> starts;
  std::vector<std::string> messages;
  std::vector<std::string> suggested;
};

// The keyring of the whole test process: libsecret keeps its first connection for the process's life.
inline tallowmere::testsupport::PrivateKeyring& processKeyring() {
  static auto* keyring = new tallowmere::testsupport::PrivateKeyring();
  static struct Ender {
    ~Ender() { delete keyring; }
  } ender;
  return *keyring;
}

// The real application model over a temporary data folder, its settings in a temporary JSON file
// and its secrets in a private Secret Service; the key check goes to a loopback server.
class SettingsWindowTest : public WindowOverModelTest {
 protected:
  void SetUp() override {
    WindowOverModelTest::SetUp();
    for (const char* program : {"dbus-daemon", "gnome-keyring-daemon", "gdbus"})
      ASSERT_TRUE(tallowmere::testsupport::programIsInstalled(program)) << program << " (scripts/setup.sh installs it)";
    ASSERT_TRUE(processKeyring().ready()) << "the keyring daemon did not start on its private bus";
    settingsFile = root / "config" / "settings.json";
    fs::create_directories(settingsFile.parent_path());
    secretStore = std::make_shared<tallowmere::platform::SecretServiceStore>("app.tallowmere.test-" +
                                                                             base::UUID::random().text());
  }
  void TearDown() override {
    window.reset();
    acknowledgements.reset();
    WindowOverModelTest::TearDown();
  }

  void launchOnDisk() {
    auto env = AppEnvironment::make(dataFolder(), std::make_shared<tallowmere::platform::JSONFileStore>(settingsFile),
                                    secretStore, std::make_shared<FixedMachine>(FixedMachine::Facts{}),
                                    AppInfo{"1.4", "140", "abc", false}, false, [this] { return clock->now(); });
    env.recording.capture = engine;
    env.clock = std::make_shared<SystemClock>(clock);
    env.files.folders = std::make_shared<tallowmere::platform::PathFolderAccess>();
    env.files.trash = trash;
    env.files.watchesRecordingFolders = true;
    env.notifier = notifier;
    env.transcription.keyCheck =
        std::make_shared<tallowmere::OpenAIKeyCheck>(std::make_shared<LoopbackKeyCheck>(server, keyCheckTrustsServer));
    // A service given here is the double on this computer (behind its loopback front, through the
    // program's own client), as a debug build pointed at the double program has it.
    if (service) {
      env.account.service = service;
      env.account.serviceInUse = {tallowmere::ServiceInUse::Kind::onThisComputer, std::nullopt};
    }
    if (loginCheck) env.loginCheck = loginCheck;
    if (loginItem) env.loginItem = loginItem;
    if (environmentEdit) environmentEdit(env);
    events = env.events;
    AppModel::Components components{transcriptions, sender, nullptr, nullptr};
    components.documentEvents = documentEvents;
    model = AppModel::make(env, main, std::move(components));
    model->lifecycle().appDidLaunch(false);
    main.drain();
  }

  void open(SettingsWindow::Services services = {}) {
    services.files = chooser;
    if (services.site.empty()) services.site = "https://site.test";
    services.openAddress = [this](const QUrl& address) { opened.push_back(address.toString().toStdString()); };
    acknowledgements = std::make_unique<AcknowledgementsWindow>(look(), acknowledgementsFile);
    services.showAcknowledgements = [this] {
      acknowledgements->show(model->environment(), AcknowledgementsWindow::Source::settings);
    };
    window = std::make_unique<SettingsWindow>(model, look(), main, std::move(services));
    window->show();
    settle();
  }

  // The look the window opens in; a test may switch it to the dark appearance before `open`.
  Look look() const { return Look{english(), appearance}; }
  tallowmere::Appearance appearance{};

  // The settings as a fresh reading of the file gives them.
  tallowmere::Settings stored() const {
    return tallowmere::Settings(std::make_shared<tallowmere::platform::JSONFileStore>(settingsFile));
  }

  // Runs the model's main queue and Qt's events until `condition` holds (a generous minute at most).
  bool settleUntil(const std::function<bool()>& condition) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!condition()) {
      if (elapsed.elapsed() > 60'000) return false;
      main.drain();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  void settle() {
    for (int i = 0; i < 5; ++i) {
      main.drain();
      QCoreApplication::processEvents();
    }
  }

  template <typename W = QWidget>
  W* find(const char* name) const {
    auto* found = window->findChild<W*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  bool shown(const char* name) const { return find(name)->isVisibleTo(window.get()); }
  std::string words(tallowmere::L10n::Key key) const { return english().words(key); }

  void screenshot(const std::string& name) {
    settle();
    window->adjustSize();
    writeScreenshot(window->grab().toImage(), name);
  }

  fs::path settingsFile;
  fs::path acknowledgementsFile = fs::read_symlink("/proc/self/exe").parent_path() / "Acknowledgements.txt";
  std::shared_ptr<tallowmere::SecretStore> secretStore;
  // The service the program talks to; none: the program's own default (no service).
  std::shared_ptr<tallowmere::ServiceClient> service;
  tallowmere::testing::ScriptedHttpsServer server;
  bool keyCheckTrustsServer = true;
  std::shared_ptr<tallowmere::LoginCheck> loginCheck;  // none: the environment's own
  std::shared_ptr<tallowmere::LoginItem> loginItem;    // none: the environment's own
  // Last changes to the environment the model is made with (which service it is, its look at certificates).
  std::function<void(AppEnvironment&)> environmentEdit;
  // The events of the folder of the program's documents; none: the documents are read at launch only.
  std::function<std::unique_ptr<tallowmere::FolderEventStream>()> documentEvents;
  std::shared_ptr<ScriptedChooser> chooser = std::make_shared<ScriptedChooser>();
  std::vector<std::string> opened;
  std::unique_ptr<AcknowledgementsWindow> acknowledgements;
  std::unique_ptr<SettingsWindow> window;
};

}  // namespace settingstest
