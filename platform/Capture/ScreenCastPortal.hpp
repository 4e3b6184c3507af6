#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

namespace tallowmere::platform {

// The desktop portal's ScreenCast handshake on the session bus, for desktops without X11: the
// person picks one monitor in the desktop's own dialog, and the portal answers with the PipeWire
// node of that monitor (the pointer drawn in where the portal offers it) and a PipeWire
// connection to read it from. Where the portal can remember the choice, the grant carries a
// token with which the next share starts without asking the person again.
class ScreenCastPortal {
 public:
  struct Grant {
    int pipeWire = -1;          // a connection to PipeWire; the caller owns and closes it
    std::uint32_t node = 0;     // the stream's node
    int width = 0, height = 0;  // the monitor's size as the portal reports it (0 when it does not)
    std::string session;        // the portal session's object path
    std::string restoreToken;   // empty when the portal remembers nothing
    // The bus connection the session belongs to: the portal ends the share when it closes.
    std::shared_ptr<void> connection;
    bool operator==(const Grant&) const = default;
  };

  enum class Failure {
    noPortal,  // no portal on the session bus, or it offers no screen casting
    refused,   // the person cancelled the dialog
    failed,    // the portal answered with an error
    timedOut,  // no answer in time
  };

  // Waits at most 5 s for each automatic step and `choiceSeconds` for the person's choice (or,
  // with a `restoreToken` the portal still honours, for its answer without a dialog).
  [[nodiscard]] static std::expected<Grant, Failure> ask(int choiceSeconds, const std::string& restoreToken = "");
};

}  // namespace tallowmere::platform
