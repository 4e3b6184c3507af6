#pragma once

#include <cstdint>
#include <expected>
#include <string>

namespace tallowmere::platform {

// The desktop portal's ScreenCast handshake on the session bus, for desktops without X11: the
// person picks one monitor in the desktop's own dialog, and the portal answers with the PipeWire
// node of that monitor (the pointer drawn in where the portal offers it) and a PipeWire
// connection to read it from. Reading frames from that node is not built yet.
class ScreenCastPortal {
 public:
  struct Grant {
    int pipeWire = -1;          // a connection to PipeWire; the caller owns and closes it
    std::uint32_t node = 0;     // the stream's node
    int width = 0, height = 0;  // the monitor's size as the portal reports it (0 when it does not)
    std::string session;        // the portal session's object path
    bool operator==(const Grant&) const = default;
  };

  enum class Failure {
    noPortal,  // no portal on the session bus, or it offers no screen casting
    refused,   // the person cancelled the dialog
    failed,    // the portal answered with an error
    timedOut,  // no answer in time
  };

  // Waits at most 5 s for each automatic step and `choiceSeconds` for the person's choice.
  static std::expected<Grant, Failure> ask(int choiceSeconds);
};

}  // namespace tallowmere::platform
