#pragma once

#include <optional>
#include <string>

#include "base/UUID.hpp"

namespace marlowgate {

// The facts of application, device and account copied into every queued event. The owner keeps
// it current; the queue asks for it once per event.
struct EventContext {
  std::string appID;  // which of the maker's applications recorded the event
  std::string appVersion;
  std::string build;
  std::string osVersion;
  std::string machineClass;
  std::string locale;
  base::UUID installID;                 // anonymous, made at first launch
  std::optional<base::UUID> accountID;  // absent before an account and after a sign-out
  std::string platform;
  std::string configVersion;  // the remote configuration in force; empty until there is one

  bool operator==(const EventContext&) const = default;
};

}  // namespace marlowgate
