#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/Environment/MachineFacts.hpp"

namespace tallowmere::platform {

// The machine facts of a Linux system: the processor class and kernel release from uname, the
// distribution's name and version from /etc/os-release, the model from the firmware's DMI product name,
// the computer's pretty name from systemd-hostnamed over the system bus (or the bus at `busAddress`),
// its host name from the kernel, the user's name from the password database, and the locale from
// the environment. Read on every access; an unreadable fact is empty text.
class SystemMachine final : public MachineFacts {
 public:
  explicit SystemMachine(std::string busAddress = {}) : busAddress_(std::move(busAddress)) {}

  MachineClass machineClass() const override;
  bool isRunningTranslated() const override { return false; }  // no translation layer is detected
  std::string osVersion() const override;
  std::string osBuild() const override;
  std::string osName() const override;
  std::string modelIdentifier() const override;
  std::string localeIdentifier() const override;
  std::string prettyHostName() const override;
  std::string hostName() const override;  // both with ", <instance>" in a second instance
  std::string userName() const override;

  // The pieces, open for tests.
  static MachineClass classOf(std::string_view unameMachine);
  // VERSION_ID of an os-release text as three numbers ("12" gives "12.0.0", "22.04" "22.4.0");
  // empty when there is none or it is not numeric.
  static std::string versionOfRelease(std::string_view osRelease);
  // NAME of an os-release text, unquoted ("Debian GNU/Linux"); empty when there is none.
  static std::string nameOfRelease(std::string_view osRelease);
  // The user's name from the password database: the full name (the first field of the comment,
  // "&" standing for the login capitalised), else the login.
  static std::string userNameOf(std::string_view comment, std::string_view login);
  // "en_US.UTF-8@euro" gives "en_US"; "C" and "POSIX" give "en_US_POSIX".
  static std::string localeOf(std::optional<std::string_view> lcAll, std::optional<std::string_view> lcMessages,
                              std::optional<std::string_view> lang);

 private:
  std::string askedPrettyHostName() const;
  std::string busAddress_;
};

}  // namespace tallowmere::platform
