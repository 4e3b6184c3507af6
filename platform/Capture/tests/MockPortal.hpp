/*
 * Plays the portal's part in a screen share over D-Bus, so a test can script the answers through
 * public fields and read back what was asked. A call travels from the BusService thread into a
 * static handler, which finds the object through the data pointer, parses the options and returns
 * a request path at once. For the session, source and start calls, the outcome then follows as a
 * Response signal on that path, while OpenPipeWireRemote answers directly with a descriptor. The
 * service connects to the session bus while the object is constructed, so a private session bus
 * has to be up before that. The answers are plain fields read on the service thread, so set them
 * before the program makes its calls.
 */
#pragma once

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/Capture/tests/MockLogind.hpp"

namespace tallowmere::platform::testing {

// A stand-in for the desktop portal's screen casting on a private session bus: it answers each
// request on the request path the caller expects, and its answer to Start (the person's
// choice) can be a grant, a cancel, or nothing at all.
class MockPortal {
 public:
  std::uint32_t cursorModes = 7;
  std::uint32_t version = 3;
  // Any value but 0 goes out as the response code of Start with an empty result list, so no stream
  // is offered.
  std::uint32_t startCode = 0;
  // When false, Start still returns its request path but no Response follows; this is checked
  // before startCode.
  bool answerStart = true;
  // Answers Start with this node; the pipe's reading end stands in for a PipeWire connection
  // unless a connection is given here.
  std::uint32_t node = 42;
  // Called once for each OpenPipeWireRemote call. The mock closes the descriptor after replying,
  // so each call has to return a fresh one that nobody else uses.
  std::function<int()> pipeWireConnection;

  // What the program asked for.
  std::optional<std::uint32_t> askedCursorMode, askedTypes, askedPersistMode;
  // Stays unset when the option was not sent, which a test can tell apart from an empty token.
  std::optional<std::string> askedRestoreToken;
  // Counts the grants only, because a cancelled or unanswered Start returns before the increment.
  // The number also names the restore token: the first grant makes "token-1".
  int starts = 0;

  bool ready() const { return service_.ready(); }

 private:
  // Reads the options a{sv}: the handle token, and what the program asked for.
  std::string readOptions(sd_bus_message* call) {
    std::string token;
    sd_bus_message_enter_container(call, 'a', "{sv}");
    // Gives 0 at the end of the array, which ends the loop; each turn enters one key and value
    // pair.
    while (sd_bus_message_enter_container(call, 'e', "sv") > 0) {
      const char* key = nullptr;
      sd_bus_message_read(call, "s", &key);
      const std::string name = key ? key : "";
      if (name == "handle_token") {
        const char* value = nullptr;
        sd_bus_message_read(call, "v", "s", &value);
        token = value ? value : "";
      } else if (name == "cursor_mode" || name == "types" || name == "persist_mode") {
        std::uint32_t value = 0;
        sd_bus_message_read(call, "v", "u", &value);
        (name == "cursor_mode" ? askedCursorMode : name == "types" ? askedTypes : askedPersistMode) = value;
      } else if (name == "restore_token") {
        const char* value = nullptr;
        sd_bus_message_read(call, "v", "s", &value);
        askedRestoreToken = value ? value : "";
      } else {
        // An unknown option still has to be consumed, because leaving the pair fails while part of
        // it is unread and the next turn would then start in the wrong place.
        sd_bus_message_skip(call, "v");
      }
      sd_bus_message_exit_container(call);
    }
    sd_bus_message_exit_container(call);
    return token;
  }

  // Builds the path the caller can work out before it calls, and so listen on without missing the
  // signal. The unique name loses its leading colon and its dots become underscores, as a dot is
  // not allowed in an object path: sender ":1.42" with token "abc" ends in "1_42/abc".
  static std::string requestPath(sd_bus_message* call, const std::string& token) {
    std::string sender = sd_bus_message_get_sender(call) + 1;
    for (auto& c : sender)
      if (c == '.') c = '_';
    return "/org/freedesktop/portal/desktop/request/" + sender + "/" + token;
  }

  static int createSession(sd_bus_message* call, void* data, sd_bus_error*) {
    auto* self = static_cast<MockPortal*>(data);
    const auto path = requestPath(call, self->readOptions(call));
    // The reply goes out before the signal, so the caller knows its request path by the time the
    // Response arrives.
    sd_bus_reply_method_return(call, "o", path.c_str());
    // The numbers after the signature are the response code 0 and the count of dictionary entries,
    // here 1; sd-bus takes the following arguments by that count, so both have to change together.
    return sd_bus_emit_signal(sd_bus_message_get_bus(call), path.c_str(), "org.freedesktop.portal.Request", "Response",
                              "ua{sv}", 0, 1, "session_handle", "s",
                              "/org/freedesktop/portal/desktop/session/test/one");
  }
  static int selectSources(sd_bus_message* call, void* data, sd_bus_error*) {
    auto* self = static_cast<MockPortal*>(data);
    const char* session = nullptr;
    // The session path comes before the options in the message and has to be read first, though
    // its value is not used.
    sd_bus_message_read(call, "o", &session);
    const auto path = requestPath(call, self->readOptions(call));
    sd_bus_reply_method_return(call, "o", path.c_str());
    // Success with an empty dictionary: code 0, then 0 entries.
    return sd_bus_emit_signal(sd_bus_message_get_bus(call), path.c_str(), "org.freedesktop.portal.Request", "Response",
                              "ua{sv}", 0, 0);
  }
  static int start(sd_bus_message* call, void* data, sd_bus_error*) {
    auto* self = static_cast<MockPortal*>(data);
    const char *session = nullptr, *parent = nullptr;
    sd_bus_message_read(call, "os", &session, &parent);
    const auto path = requestPath(call, self->readOptions(call));
    sd_bus_reply_method_return(call, "o", path.c_str());
    // The method reply is already sent, and a positive result tells sd-bus that the call was
    // handled.
    if (!self->answerStart) return 1;
    if (self->startCode != 0)
      return sd_bus_emit_signal(sd_bus_message_get_bus(call), path.c_str(), "org.freedesktop.portal.Request",
                                "Response", "ua{sv}", self->startCode, 0);
    const auto token = "token-" + std::to_string(++self->starts);
    // A restore token is handed out only if some call so far asked for a persist mode, so the
    // dictionary has 2 entries here and 1 below. Within "streams", the 1 counts the streams and
    // the 2 counts the properties of that stream, size and position.
    if (self->askedPersistMode)
      return sd_bus_emit_signal(sd_bus_message_get_bus(call), path.c_str(), "org.freedesktop.portal.Request",
                                "Response", "ua{sv}", 0, 2, "streams", "a(ua{sv})", 1, self->node, 2, "size", "(ii)",
                                1280, 720, "position", "(ii)", 0, 0, "restore_token", "s", token.c_str());
    return sd_bus_emit_signal(sd_bus_message_get_bus(call), path.c_str(), "org.freedesktop.portal.Request", "Response",
                              "ua{sv}", 0, 1, "streams", "a(ua{sv})", 1, self->node, 2, "size", "(ii)", 1280, 720,
                              "position", "(ii)", 0, 0);
  }
  static int openPipeWireRemote(sd_bus_message* call, void* data, sd_bus_error*) {
    auto* self = static_cast<MockPortal*>(data);
    if (self->pipeWireConnection) {
      const int connection = self->pipeWireConnection();
      const int sent = sd_bus_reply_method_return(call, "h", connection);
      ::close(connection);
      return sent;
    }
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return -errno;
    // The message takes its own duplicate of the descriptor, so both ends can be closed here. With
    // the writing end gone, the program's copy reads end of file.
    const int sent = sd_bus_reply_method_return(call, "h", ends[0]);
    ::close(ends[0]);
    ::close(ends[1]);
    return sent;
  }
  static int cursorModesProperty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data,
                                 sd_bus_error*) {
    return sd_bus_message_append(reply, "u", static_cast<MockPortal*>(data)->cursorModes);
  }
  static int versionProperty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void* data,
                             sd_bus_error*) {
    return sd_bus_message_append(reply, "u", static_cast<MockPortal*>(data)->version);
  }
  static const sd_bus_vtable* table() {
    // Static because sd-bus keeps a pointer to the table for as long as the object is registered.
    static const sd_bus_vtable vtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("CreateSession", "a{sv}", "o", createSession, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("SelectSources", "oa{sv}", "o", selectSources, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("Start", "osa{sv}", "o", start, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_METHOD("OpenPipeWireRemote", "oa{sv}", "h", openPipeWireRemote, SD_BUS_VTABLE_UNPRIVILEGED),
        SD_BUS_PROPERTY("AvailableCursorModes", "u", cursorModesProperty, 0, 0),
        SD_BUS_PROPERTY("version", "u", versionProperty, 0, 0),
        SD_BUS_VTABLE_END,
    };
    return vtable;
  }

  // Last: its thread calls the handlers, which use the members above.
  BusService service_{PrivateBus::Kind::session,
                      "/org/freedesktop/portal/desktop",
                      "org.freedesktop.portal.ScreenCast",
                      table(),
                      this,
                      "org.freedesktop.portal.Desktop"};
};

}  // namespace tallowmere::platform::testing
