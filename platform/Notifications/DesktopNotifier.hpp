#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/Environment/AppNotification.hpp"
#include "core/Environment/Notifier.hpp"

namespace marlowgate {
class Log;
}  // namespace marlowgate

namespace base {
class MainQueue;
}  // namespace base

namespace tallowmere::platform {

// Notifications through the desktop's notification server (org.freedesktop.Notifications on the
// session bus). Each notification is posted with a default action; when the person clicks it the
// server reports the action, the notification's `userInfo` (kept here by its id until the server
// closes it) becomes a click, and the click handler runs on the main queue. Bodies are escaped
// for the server's markup. Desktops ask no permission for notifications: a server that answers
// counts as allowed, none as unknown.
class DesktopNotifier final : public Notifier {
 public:
  struct Words {
    std::string title;
    std::string body;  // plain text; escaped here
  };
  using WordsOf = std::function<Words(const AppNotification&)>;
  using ClickHandler = std::function<void(const AppNotification::Click::Action&)>;

  // `busAddress` empty: the session bus.
  DesktopNotifier(std::shared_ptr<marlowgate::Log> log, WordsOf words, ClickHandler clicked, base::MainQueue& main,
                  std::string busAddress = {});
  ~DesktopNotifier() override;

  void askPermissionIfNeeded() override;
  void show(const AppNotification& notification) override;
  NotificationPermission permission() override;

 private:
  struct Connection;
  void invoked(std::uint32_t id, const std::string& action);
  void closed(std::uint32_t id);

  std::shared_ptr<marlowgate::Log> log_;
  WordsOf words_;
  ClickHandler clicked_;
  base::MainQueue& main_;
  std::unique_ptr<Connection> connection_;
  std::mutex lock_;
  bool asked_ = false;
  std::map<std::uint32_t, std::map<std::string, std::string>> shown_;
};

}  // namespace tallowmere::platform
