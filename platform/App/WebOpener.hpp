#pragma once

#include <functional>
#include <string>

#include "platform/App/SessionBus.hpp"

namespace tallowmere::platform {

// Opens an address in the person's browser: through the desktop portal's OpenURI where a portal
// answers, else with xdg-open (an argument, never a shell line). The address may carry a key in
// its fragment: it is handed over and never logged. Does not block; main thread only.
class WebOpener {
 public:
  using Fallback = std::function<void(const std::string& address)>;

  // `busAddress` empty: the session bus. `fallback` empty: xdg-open.
  explicit WebOpener(std::string busAddress = {}, Fallback fallback = {});
  WebOpener(const WebOpener&) = delete;
  WebOpener& operator=(const WebOpener&) = delete;

  void open(const std::string& address);

 private:
  Fallback fallback_;
  OwnBusConnection bus_;  // last: closed before the rest goes
};

}  // namespace tallowmere::platform
