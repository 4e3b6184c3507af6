/*
 * Sets up software updates for the running program: the update windows, the controller that drives
 * the checks, and the feed updater beneath it. The controller, the windows and the settings card
 * share one UpdatesModel, and checkNow() and canCheck() ask it too. startUpdater() makes the
 * controller first and gives it a feed updater only when the build names a feed. The program's end
 * is reached through the terminate callback, which a relaunch calls.
 */
#include "app/Shell/ShellUpdates.hpp"

#include <sys/utsname.h>
#include <QApplication>
#include <QDesktopServices>
#include <QUrl>

#include <chrono>
#include <cstdlib>

#include "app/Settings/SettingsWindow.hpp"
#include "app/UI/Announcer.hpp"
#include "app/Updates/UpdateWindows.hpp"
#include "app/Updates/UpdatesCard.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppUpdates.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Meeting/MainTimers.hpp"
#include "core/Updates/UpdateTimers.hpp"
#include "core/Updates/UpdaterController.hpp"
#include "core/Updates/UpdatesModel.hpp"
#include "platform/Appearance/DesktopLook.hpp"
#include "platform/Updates/FeedUpdater.hpp"
#include "platform/Updates/Relaunch.hpp"

namespace tallowmere::app {
namespace {

// An empty string means that the machine name could not be read.
std::string shellUpdatesArchitecture() {
  utsname names{};
  if (::uname(&names) != 0) return {};
  return names.machine;
}

// "$XDG_CACHE_HOME/tallowmere/updates", else under "~/.cache".
std::filesystem::path shellUpdatesCache() {
  // Only an absolute path counts: XDG_CACHE_HOME=/var/c gives /var/c/tallowmere/updates, while
  // XDG_CACHE_HOME=cache is passed over, and HOME=/home/me then gives
  // /home/me/.cache/tallowmere/updates.
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
    return std::filesystem::path(cache) / "tallowmere" / "updates";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home == '/' ? home : "/tmp") / ".cache" / "tallowmere" / "updates";
}

// The driver's deadlines on the program's main-queue timers.
class ShellUpdateTimers final : public UpdateTimers {
 public:
  explicit ShellUpdateTimers(base::MainQueue& mainQueue) : timers_(std::make_shared<QueueMainTimers>(mainQueue)) {}
  std::shared_ptr<Timer> after(double seconds, std::function<void()> fire) override {
    // Adapts the main-queue timer to the timer type that the controller expects; cancel() passes
    // straight through.
    struct Held final : Timer {
      std::shared_ptr<MainTimers::Timer> timer;
      void cancel() override { timer->cancel(); }
    };
    auto held = std::make_shared<Held>();
    held->timer = timers_->after(seconds, std::move(fire));
    return held;
  }

 private:
  std::shared_ptr<QueueMainTimers> timers_;
};

}  // namespace

// windows_ is built from model_, updates_ and strings_, so those members must be initialised
// before it, and the class's declaration order decides that.
ShellUpdates::ShellUpdates(std::shared_ptr<AppModel> model, std::shared_ptr<UpdatesModel> updates,
                           const L10n::Strings& strings, base::MainQueue& mainQueue)
    : model_(std::move(model)),
      updates_(std::move(updates)),
      strings_(strings),
      mainQueue_(mainQueue),
      windows_(std::make_unique<UpdateWindows>(model_->held(model_->updates()), updates_, strings_,
                                               platform::currentDesktopLook().appearance,
                                               QApplication::applicationDisplayName().toStdString())) {}

ShellUpdates::~ShellUpdates() = default;

void ShellUpdates::startUpdater(const std::filesystem::path& executable, std::function<void()> terminate) {
  updater_ = UpdaterController::make(*updates_,
                                     {.isIdleForUpdate =
                                          [weak = std::weak_ptr(model_)] {
                                            // A model that is gone counts as not idle.
                                            auto held = weak.lock();
                                            return held && held->updates().isIdleForUpdate();
                                          },
                                      .noteRequiredUpdate =
                                          [weak = std::weak_ptr(model_)] {
                                            if (auto held = weak.lock()) held->updates().noteRequiredUpdate();
                                          },
                                      .now = [] { return std::chrono::system_clock::now(); }},
                                     std::make_shared<ShellUpdateTimers>(mainQueue_));
  updater_->showUpdateWindow = [this](const UpdateAvailable& update, auto install, auto later) {
    windows_->showUpdateWindow(update, std::move(install), std::move(later));
  };
  // Without a feed named by the build nothing is checked: the views say so.
  const auto feed = platform::UpdateFeedAddress::ofThisBuild();
  // The controller and its window callback are already in place here, but no updater is started
  // and feedUpdater_ is not set.
  if (!feed) return updates_->driverReports().setWithoutFeed();
  auto layout = platform::InstallLayout::forHome();
  // Only a copy the updater installed replaces itself; any other checks and offers.
  if (layout && !layout->holds(executable)) layout.reset();
  platform::FeedUpdater::Setup setup{.feedAddress = feed->address,
                                     .publicKey = feed->publicKey,
                                     .limits = {},
                                     .layout = layout,
                                     .cacheFolder = shellUpdatesCache(),
                                     .runningBuild = updates_->build(),
                                     .architecture = shellUpdatesArchitecture(),
                                     .now = [] { return std::chrono::system_clock::now(); },
                                     .relaunch =
                                         [terminate = std::move(terminate)](const std::filesystem::path& program) {
                                           // The new program is started before this one ends; if
                                           // the start fails, false goes back and this one keeps
                                           // running.
                                           if (!platform::Relaunch::start(program)) return false;
                                           terminate();
                                           return true;
                                         }};
  auto updater = std::make_unique<platform::FeedUpdater>(std::move(setup), updater_, mainQueue_);
  // Taken before the move on the next line, which empties the unique_ptr: the controller receives
  // the updater, and this pointer only borrows it.
  feedUpdater_ = updater.get();
  updater_->start(std::move(updater));
}

void ShellUpdates::checkNow() {
  // Without a feed the call does nothing; with one, the check is marked as asked for from the
  // menu.
  if (!updates_->withoutFeed()) updates_->checkNow(UpdatesModel::Origin::menu, std::chrono::system_clock::now());
}

// With a feed, a check can begin once the updater has started and no other check is running:
// started with a check under way gives false, started with none gives true. Without a feed the
// answer is true.
bool ShellUpdates::canCheck() const {
  return updates_->withoutFeed() || (updates_->started() && !updates_->checking());
}

void ShellUpdates::placeCard(settings::SettingsWindow& window) {
  // Made before the card, which gets a plain pointer to it; the member keeps the announcer alive
  // after this call returns.
  settingsAnnouncer_ = makeAccessibleAnnouncer(&window);
  window.placeUpdates(new UpdatesCard(
      {strings_, platform::currentDesktopLook().appearance}, model_->held(model_->updates()), updates_,
      model_->environment().appInfo, [] { return std::chrono::system_clock::now(); }, settingsAnnouncer_.get()));
}

void ShellUpdates::installStagedUpdate() {
  // feedUpdater_ is set in startUpdater() and only when there is a feed, hence the test.
  if (feedUpdater_) feedUpdater_->installOnQuit();
}

}  // namespace tallowmere::app
