#pragma once

#include <systemd/sd-bus.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace tallowmere::app::testing {

// A Secret Service on a private session bus as a new desktop session offers it: there is no
// default collection yet, so storing an item makes the service start its prompter, and the prompt
// is never answered (nobody sees it). Searches find nothing. Whoever waits for the prompt to
// complete waits for ever.
class PromptingKeyring {
 public:
  static constexpr const char* promptPath = "/org/freedesktop/secrets/prompt/p1";

  PromptingKeyring() {
    if (sd_bus_open_user(&bus_) < 0) return;
    if (sd_bus_add_filter(bus_, nullptr, answer, this) < 0) return;
    if (sd_bus_request_name(bus_, "org.freedesktop.secrets", 0) < 0) return;
    ready_ = true;
    thread_ = std::thread([this] {
      while (running_) {
        while (sd_bus_process(bus_, nullptr) > 0) {
        }
        sd_bus_wait(bus_, 20'000);
      }
    });
  }
  ~PromptingKeyring() {
    running_ = false;
    if (thread_.joinable()) thread_.join();
    if (bus_) sd_bus_flush_close_unref(bus_);
  }
  PromptingKeyring(const PromptingKeyring&) = delete;
  PromptingKeyring& operator=(const PromptingKeyring&) = delete;

  bool ready() const { return ready_; }
  // Whether anyone asked for the prompt to be shown.
  bool prompted() const { return prompted_; }

 private:
  static bool is(sd_bus_message* call, const char* member) {
    const char* name = sd_bus_message_get_member(call);
    return name && std::strcmp(name, member) == 0;
  }

  static int answer(sd_bus_message* call, void* data, sd_bus_error*) {
    auto* self = static_cast<PromptingKeyring*>(data);
    if (!sd_bus_message_is_method_call(call, nullptr, nullptr)) return 0;
    if (is(call, "GetAll")) return sd_bus_reply_method_return(call, "a{sv}", 0) >= 0;
    if (is(call, "OpenSession")) {
      // Only plain sessions: a client asking for an encrypted one is told so, and asks again.
      const char* algorithm = nullptr;
      if (sd_bus_message_read(call, "s", &algorithm) < 0 || !algorithm || std::strcmp(algorithm, "plain") != 0)
        return sd_bus_reply_method_errorf(call, "org.freedesktop.DBus.Error.NotSupported", "plain sessions only") >= 0;
      return sd_bus_reply_method_return(call, "vo", "s", "", "/org/freedesktop/secrets/session/s1") >= 0;
    }
    if (is(call, "SearchItems")) return sd_bus_reply_method_return(call, "aoao", 0, 0) >= 0;
    // No collection has the alias "default" yet.
    if (is(call, "ReadAlias")) return sd_bus_reply_method_return(call, "o", "/") >= 0;
    if (is(call, "CreateCollection") || is(call, "CreateItem"))
      return sd_bus_reply_method_return(call, "oo", "/", promptPath) >= 0;
    if (is(call, "Unlock")) return sd_bus_reply_method_return(call, "aoo", 0, promptPath) >= 0;
    if (is(call, "Prompt")) {
      self->prompted_ = true;
      return sd_bus_reply_method_return(call, "") >= 0;  // and "Completed" never comes
    }
    return 0;
  }

  sd_bus* bus_ = nullptr;
  std::thread thread_;
  std::atomic<bool> running_{true};
  std::atomic<bool> prompted_{false};
  bool ready_ = false;
};

}  // namespace tallowmere::app::testing
