#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Environment/AppEnvironment.hpp"

namespace tallowmere {
class StatusItemDisplay;
}  // namespace tallowmere

namespace tallowmere::platform {

// The composition root: the one `AppEnvironment` of the running program, with the Linux service
// behind every interface (settings file, Secret Service, journald through the log, the sound
// server, X11 or the portal and PipeWire, V4L2, logind, polkit, the autostart entry, Tesseract,
// libcurl to the speech-to-text service) and the models document installed beside the program.
// The notifier is left to the shell, which routes its clicks.
struct LiveEnvironment {
  struct Inputs {
    // The program file, for the documents installed beside it and the login item.
    std::filesystem::path executable;
    // The screen to record when a request names none; read on the capture queue.
    std::shared_ptr<StatusItemDisplay> display;
    // The words of a catalogue key, for the owner check's reason texts.
    std::function<std::string(std::string_view key)> words;
    // The Secret Service store (see `secretStore`) and the identifiers already read from it away
    // from the main thread: making the environment never waits on the keyring.
    std::shared_ptr<SecretStore> secrets;
    Identifiers identifiers;
    // Told, on a thread of the double's, of each one-time code that a debug build's own service
    // double sends, for the person to read; no other build calls it.
    std::function<void(const std::string& code)> doubleCodeShown;
  };

  // The program's secret store: the Secret Service.
  static std::shared_ptr<SecretStore> secretStore();

  // None when neither $XDG_DATA_HOME nor $HOME names a folder for the program's data.
  static std::optional<AppEnvironment> make(const Inputs& inputs);

  // Which remote configurations the program takes: those of the service it talks to, by that
  // service's address ("production" for the maker's service, "staging" for a staging host). A build
  // without a usable address (a debug build's double included) takes staging ones.
  static std::string configurationEnvironment(std::optional<std::string_view> serviceAddress);
};

}  // namespace tallowmere::platform
