/*
 * Talks to the desktop portal over the user's session bus to obtain either a PipeWire screen
 * stream or a single screenshot. Both entry points open their own bus connection and run their
 * calls through one handshake helper, which sends a method call and then drives the bus on the
 * calling thread until the matching Response signal fills a local record or time runs out. For a
 * share the steps depend on each other: the session handle from the first answer goes into the
 * later calls, and the stream's node is known only once Start has been answered. A screenshot
 * needs one request, whose answer is a file URI that is decoded to a path and read.
 */
#include "platform/Capture/ScreenCastPortal.hpp"

#include <fcntl.h>
#include <systemd/sd-bus.h>
#include <time.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <random>

#include "base/Files.hpp"
#include "base/MonotonicSeconds.hpp"
#include "platform/Capture/PortalScreenshot.hpp"

namespace tallowmere::platform {
namespace {

constexpr const char* portal = "org.freedesktop.portal.Desktop";
constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
constexpr const char* screenCast = "org.freedesktop.portal.ScreenCast";
// Serves both as the bit tested in the portal's AvailableCursorModes mask and as the value sent
// back as cursor_mode.
constexpr std::uint32_t monitorType = 1;
constexpr std::uint32_t embeddedCursor = 2;
// Remember the choice until the person revokes it (portal interface version 4 and later).
constexpr std::uint32_t persistUntilRevoked = 2;

// One portal request: the Response signal on the request's path, caught from before the call.
struct Response {
  bool arrived = false;
  // Starts as a failure, so an answer whose code cannot be read is not taken for success (0) or
  // for a cancelled dialog (1).
  std::uint32_t code = 2;
  std::string sessionHandle;
  std::string restoreToken;
  std::string uri;  // of a screenshot
  // Optional, so that an answer without any stream differs from one that names node 0.
  std::optional<std::uint32_t> node;
  int width = 0, height = 0;
};

// Reads the streams list a(ua{sv}) of a Start answer: the first stream's node and size.
void readStreams(sd_bus_message* message, Response& response) {
  if (sd_bus_message_enter_container(message, 'a', "(ua{sv})") <= 0) return;
  while (sd_bus_message_enter_container(message, 'r', "ua{sv}") > 0) {
    std::uint32_t node = 0;
    sd_bus_message_read(message, "u", &node);
    // Later streams are still walked, to keep the read position right, but the first node stays.
    if (!response.node) response.node = node;
    sd_bus_message_enter_container(message, 'a', "{sv}");
    while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
      const char* key = nullptr;
      sd_bus_message_read(message, "s", &key);
      if (key && std::string(key) == "size" && sd_bus_message_enter_container(message, 'v', "(ii)") > 0) {
        int width = 0, height = 0;
        sd_bus_message_read(message, "(ii)", &width, &height);
        // A size belongs to the stream being read, so it is kept only when that stream is the
        // chosen one; the size of a second stream must not replace the first's.
        if (response.node == node) response.width = width, response.height = height;
        sd_bus_message_exit_container(message);
      } else {
        sd_bus_message_skip(message, "v");
      }
      sd_bus_message_exit_container(message);
    }
    sd_bus_message_exit_container(message);
    sd_bus_message_exit_container(message);
  }
  sd_bus_message_exit_container(message);
}

// Called from within sd_bus_process while request() waits, with `data` pointing at that call's
// local Response.
int responded(sd_bus_message* message, void* data, sd_bus_error*) {
  auto* response = static_cast<Response*>(data);
  // Set before anything is parsed: a malformed answer then ends the wait at once and, with the
  // code still 2, is reported as failed instead of timing out.
  response->arrived = true;
  if (sd_bus_message_read(message, "u", &response->code) < 0) return 0;
  if (sd_bus_message_enter_container(message, 'a', "{sv}") <= 0) return 0;
  while (sd_bus_message_enter_container(message, 'e', "sv") > 0) {
    const char* key = nullptr;
    sd_bus_message_read(message, "s", &key);
    const std::string name = key ? key : "";
    // Entering the variant succeeds only if it holds a string. A known key with another type falls
    // through to the skip below and is ignored, so the loop stays in step with the message.
    if ((name == "session_handle" || name == "restore_token" || name == "uri") &&
        sd_bus_message_enter_container(message, 'v', "s") > 0) {
      const char* text = nullptr;
      sd_bus_message_read(message, "s", &text);
      if (text)
        (name == "session_handle" ? response->sessionHandle
         : name == "uri"          ? response->uri
                                  : response->restoreToken) = text;
      sd_bus_message_exit_container(message);
    } else if (name == "streams" && sd_bus_message_enter_container(message, 'v', "a(ua{sv})") > 0) {
      readStreams(message, *response);
      sd_bus_message_exit_container(message);
    } else {
      sd_bus_message_skip(message, "v");
    }
    sd_bus_message_exit_container(message);
  }
  return 0;
}

class Handshake {
 public:
  // Derives this connection's part of the request path, which the portal builds from the caller's
  // unique name: ":1.42" becomes "1_42". The random prefix sets the tokens of separate handshakes
  // apart.
  explicit Handshake(sd_bus* bus) : bus_(bus) {
    const char* unique = nullptr;
    sd_bus_get_unique_name(bus_, &unique);
    sender_ = unique ? unique + 1 : "";  // without the leading ':'
    for (auto& c : sender_)
      if (c == '.') c = '_';
    std::random_device random;
    prefix_ = "tallowmere" + std::to_string(random() % 1'000'000);
  }

  // The counter makes each token of one handshake different. In a share, CreateSession takes
  // suffix _1 for its request and _2 for the session, SelectSources _3 and Start _4.
  std::string token() { return prefix_ + "_" + std::to_string(++counter_); }

  // Calls one portal method whose answer comes as a Response on the request path.
  template <typename Append>
  std::expected<Response, ScreenCastPortal::Failure> request(const char* method, Append append, double waitSeconds,
                                                             const char* interface = screenCast) {
    const std::string handleToken = token();
    // The path has to be known before the call, since the signal may come before the method's own
    // reply. It must match what the portal forms from the sender and the handle_token that
    // `append` puts into the message.
    const std::string path = "/org/freedesktop/portal/desktop/request/" + sender_ + "/" + handleToken;
    Response response;
    sd_bus_slot* slot = nullptr;
    if (sd_bus_match_signal(bus_, &slot, nullptr, path.c_str(), "org.freedesktop.portal.Request", "Response", responded,
                            &response) < 0)
      return std::unexpected(ScreenCastPortal::Failure::failed);
    sd_bus_message* call = nullptr;
    sd_bus_message* reply = nullptr;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message_new_method_call(bus_, &call, portal, portalPath, interface, method);
    append(call, handleToken);
    // The 5 s here, in microseconds, bound the method's direct reply; `waitSeconds` starts
    // counting after it, for the Response signal.
    const int sent = sd_bus_call(bus_, call, 5'000'000, &error, &reply);
    // Worked out before the error is freed, because the check reads the error's name. These four
    // names mean that nobody offers the method, as opposed to a portal that turned the call down.
    const bool missing = sent < 0 && (sd_bus_error_has_name(&error, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
                                      sd_bus_error_has_name(&error, SD_BUS_ERROR_UNKNOWN_METHOD) ||
                                      sd_bus_error_has_name(&error, SD_BUS_ERROR_UNKNOWN_INTERFACE) ||
                                      sd_bus_error_has_name(&error, SD_BUS_ERROR_UNKNOWN_OBJECT));
    sd_bus_message_unref(call);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    if (sent < 0) {
      // The slot holds a pointer to the local `response`, so it is released before each return
      // that follows the subscription.
      sd_bus_slot_unref(slot);
      return std::unexpected(missing ? ScreenCastPortal::Failure::noPortal : ScreenCastPortal::Failure::failed);
    }
    const double deadline = base::monotonicSeconds() + waitSeconds;
    while (!response.arrived && base::monotonicSeconds() < deadline) {
      // A positive result means that something was handled and more may be queued, so the loop
      // looks again without sleeping. Otherwise it sleeps for at most 100 ms, which keeps the
      // deadline checked even on a silent bus.
      if (sd_bus_process(bus_, nullptr) > 0) continue;
      sd_bus_wait(bus_, 100'000);
    }
    sd_bus_slot_unref(slot);
    if (!response.arrived) return std::unexpected(ScreenCastPortal::Failure::timedOut);
    if (response.code == 1) return std::unexpected(ScreenCastPortal::Failure::refused);
    if (response.code != 0) return std::unexpected(ScreenCastPortal::Failure::failed);
    return response;
  }

 private:
  // Borrowed: the caller keeps the connection open for as long as the handshake is used.
  sd_bus* bus_;
  std::string sender_, prefix_;
  int counter_ = 0;
};

}  // namespace

std::expected<ScreenCastPortal::Grant, ScreenCastPortal::Failure> ScreenCastPortal::ask(
    int choiceSeconds, const std::string& restoreToken) {
  sd_bus* opened = nullptr;
  if (sd_bus_open_user(&opened) < 0) return std::unexpected(Failure::noPortal);
  // Held by the grant on success: closing the connection ends the session and the share.
  std::shared_ptr<sd_bus> connection(opened, [](sd_bus* bus) { sd_bus_flush_close_unref(bus); });
  // Each early return below drops the last reference to the connection, so a half-finished session
  // ends with it.
  sd_bus* bus = connection.get();
  Handshake handshake(bus);

  auto session = handshake.request(
      "CreateSession",
      [&](sd_bus_message* call, const std::string& handleToken) {
        const std::string sessionToken = handshake.token();
        sd_bus_message_append(call, "a{sv}", 2, "handle_token", "s", handleToken.c_str(), "session_handle_token", "s",
                              sessionToken.c_str());
      },
      5);
  if (!session) return std::unexpected(session.error());
  if (session->sessionHandle.empty()) return std::unexpected(Failure::failed);
  const std::string sessionPath = session->sessionHandle;

  // Ask for the pointer in the picture only where the portal offers that.
  std::uint32_t cursorModes = 0;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  // When this read fails, the mask stays 0 and no cursor mode is requested; likewise a failed
  // version read leaves 0 and nothing is remembered. Freeing the error also resets it, so it can
  // be used again.
  sd_bus_get_property_trivial(bus, portal, portalPath, screenCast, "AvailableCursorModes", &error, 'u', &cursorModes);
  sd_bus_error_free(&error);
  const bool embedCursor = (cursorModes & embeddedCursor) != 0;
  std::uint32_t version = 0;
  sd_bus_get_property_trivial(bus, portal, portalPath, screenCast, "version", &error, 'u', &version);
  sd_bus_error_free(&error);
  const bool remembers = version >= 4;

  auto selected = handshake.request(
      "SelectSources",
      [&](sd_bus_message* call, const std::string& handleToken) {
        sd_bus_message_append(call, "o", sessionPath.c_str());
        // The options are appended one by one because their number depends on what the portal
        // offers.
        sd_bus_message_open_container(call, 'a', "{sv}");
        sd_bus_message_append(call, "{sv}", "handle_token", "s", handleToken.c_str());
        sd_bus_message_append(call, "{sv}", "types", "u", monitorType);
        // One monitor only, in line with readStreams, which keeps a single stream.
        sd_bus_message_append(call, "{sv}", "multiple", "b", 0);
        if (embedCursor) sd_bus_message_append(call, "{sv}", "cursor_mode", "u", embeddedCursor);
        if (remembers) {
          sd_bus_message_append(call, "{sv}", "persist_mode", "u", persistUntilRevoked);
          if (!restoreToken.empty()) sd_bus_message_append(call, "{sv}", "restore_token", "s", restoreToken.c_str());
        }
        sd_bus_message_close_container(call);
      },
      5);
  if (!selected) return std::unexpected(selected.error());

  // This is the step that may wait for the person, so it gets `choiceSeconds`, raised to 1 when
  // zero or negative.
  auto started = handshake.request(
      "Start",
      [&](sd_bus_message* call, const std::string& handleToken) {
        sd_bus_message_append(call, "os", sessionPath.c_str(), "");
        sd_bus_message_append(call, "a{sv}", 1, "handle_token", "s", handleToken.c_str());
      },
      std::max(1, choiceSeconds));
  if (!started) return std::unexpected(started.error());
  if (!started->node) return std::unexpected(Failure::failed);

  sd_bus_message* reply = nullptr;
  error = SD_BUS_ERROR_NULL;
  int pipeWire = -1;
  if (sd_bus_call_method(bus, portal, portalPath, screenCast, "OpenPipeWireRemote", &error, &reply, "oa{sv}",
                         sessionPath.c_str(), 0) >= 0) {
    int fd = -1;
    // The descriptor read from the reply belongs to the reply and closes with it, so the grant
    // gets a duplicate. It is close-on-exec and numbered 3 or higher, clear of the standard
    // streams.
    if (sd_bus_message_read(reply, "h", &fd) >= 0 && fd >= 0) pipeWire = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  if (pipeWire < 0) return std::unexpected(Failure::failed);
  return Grant{pipeWire,    *started->node,        started->width, started->height,
               sessionPath, started->restoreToken, connection};
}

// The screenshot goes through the same request handshake as a share.
std::expected<base::Bytes, ScreenshotFailure> PortalScreenshot::take() {
  sd_bus* opened = nullptr;
  if (sd_bus_open_user(&opened) < 0) return std::unexpected(ScreenshotFailure::unavailable);
  // Unlike a share, nothing outlives this call, so the connection closes on return.
  std::unique_ptr<sd_bus, decltype(&sd_bus_flush_close_unref)> bus(opened, &sd_bus_flush_close_unref);
  Handshake handshake(bus.get());
  auto answer = handshake.request(
      "Screenshot",
      [](sd_bus_message* call, const std::string& handleToken) {
        sd_bus_message_append(call, "s", "");
        sd_bus_message_append(call, "a{sv}", 2, "handle_token", "s", handleToken.c_str(), "interactive", "b", 0);
      },
      answerSeconds, "org.freedesktop.portal.Screenshot");
  if (!answer) {
    // A timeout has no value of its own here and is reported as failed.
    switch (answer.error()) {
      case ScreenCastPortal::Failure::noPortal:
        return std::unexpected(ScreenshotFailure::unavailable);
      case ScreenCastPortal::Failure::refused:
        return std::unexpected(ScreenshotFailure::notPermitted);
      default:
        return std::unexpected(ScreenshotFailure::failed);
    }
  }
  const auto path = filePath(answer->uri);
  if (!path) return std::unexpected(ScreenshotFailure::failed);
  auto bytes = base::files::readFile(*path);
  if (!bytes) return std::unexpected(ScreenshotFailure::failed);
  return std::move(*bytes);
}

std::optional<std::string> PortalScreenshot::filePath(std::string_view uri) {
  constexpr std::string_view scheme = "file://";
  if (!uri.starts_with(scheme)) return std::nullopt;
  uri.remove_prefix(scheme.size());
  if (!uri.starts_with('/')) return std::nullopt;  // a file on another host
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    if (uri[i] != '%') {
      path.push_back(uri[i]);
      continue;
    }
    // Both hex digits must exist: a URI ending in "%4" is rejected here before the reads below go
    // past its end.
    if (i + 2 >= uri.size()) return std::nullopt;
    const auto digit = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    const int high = digit(uri[i + 1]), low = digit(uri[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const char decoded = char(high * 16 + low);
    // A zero byte would end the path early once it is handed on as a C string, and so name a
    // different file.
    if (decoded == '\0') return std::nullopt;
    path.push_back(decoded);
    // Steps over the two digits; the loop's own increment steps over the percent sign.
    i += 2;
  }
  return path;
}

}  // namespace tallowmere::platform
