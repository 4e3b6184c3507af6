/*
 * Answers questions about the sound server's devices and reports their changes, over one
 * `PulseConnection`. A query goes through `ask`, which starts it under the loop's lock and blocks
 * the calling thread while callbacks on the loop thread fill an `Answer`; failure and timeout both
 * come back as an empty optional. Changes take the other direction: the server's events reach
 * `changed` on the loop thread, which passes them to the handlers registered in `Shared`. `Shared`
 * is owned by the server object and only weakly referenced by subscriptions, so either side may go
 * first.
 */
#include "platform/Capture/PulseSoundServer.hpp"

#include <pulse/pulseaudio.h>

#include <map>

namespace tallowmere::platform {

// The change handlers, reached from the connection's thread.
struct PulseSoundServer::Shared {
  // Guards both members below. `changed` takes it while the loop's lock is held, so code holding
  // this mutex must not then take the loop's lock, or the two threads could block each other.
  std::mutex mutex;
  std::map<int, ChangeHandler> handlers;
  // Counts up and is not reused when a handler goes, so an ending subscription erases its own
  // entry and not a later one.
  int nextKey = 0;
};

namespace {

std::string portTypeText(std::uint32_t type) {
  switch (type) {
    case PA_DEVICE_PORT_TYPE_SPEAKER:
      return "speaker";
    case PA_DEVICE_PORT_TYPE_HEADPHONES:
      return "headphones";
    case PA_DEVICE_PORT_TYPE_HEADSET:
      return "headset";
    case PA_DEVICE_PORT_TYPE_MIC:
      return "mic";
    case PA_DEVICE_PORT_TYPE_LINE:
      return "line";
    case PA_DEVICE_PORT_TYPE_HDMI:
      return "hdmi";
    case PA_DEVICE_PORT_TYPE_SPDIF:
      return "spdif";
    case PA_DEVICE_PORT_TYPE_USB:
      return "usb";
    case PA_DEVICE_PORT_TYPE_BLUETOOTH:
      return "bluetooth";
    case PA_DEVICE_PORT_TYPE_HANDSFREE:
      return "handsfree";
    default:
      return "";
  }
}

std::map<std::string, std::string> propertiesOf(const pa_proplist* list) {
  std::map<std::string, std::string> properties;
  void* state = nullptr;
  // `state` is the iterator's cursor and must start as null. Values that are not text give null
  // from `pa_proplist_gets` and are left out.
  while (const char* key = pa_proplist_iterate(list, &state))
    if (const char* value = pa_proplist_gets(list, key)) properties[key] = value;
  return properties;
}

// What one query gathers while the caller waits.
struct Answer {
  pa_threaded_mainloop* loop = nullptr;
  bool done = false;
  std::vector<AudioDeviceFacts> devices;
  std::string defaultSource, defaultSink;
};

// The facts sources and sinks share; `Info` is pa_source_info or pa_sink_info.
template <typename Info>
AudioDeviceFacts commonFacts(const Info& info) {
  AudioDeviceFacts facts;
  facts.name = info.name ? info.name : "";
  facts.index = info.index;
  facts.properties = propertiesOf(info.proplist);
  if (info.active_port) {
    facts.activePortName = info.active_port->name ? info.active_port->name : "";
    facts.activePortType = portTypeText(info.active_port->type);
  }
  facts.sampleRate = info.sample_spec.rate;
  facts.channels = info.sample_spec.channels;
  facts.muted = info.mute != 0;
  return facts;
}

// Ends the wait at the end of the list; answers whether an entry came.
template <typename Info>
bool listed(const Info* info, int eol, Answer& answer) {
  // PulseAudio calls back once per entry with `eol` 0, then once without an entry: positive at the
  // end of the list, negative on an error such as an unknown name. Both of the latter finish the
  // wait, so a lookup of a missing device ends at once with `devices` empty rather than running
  // into the deadline.
  if (eol == 0 && info) return true;
  answer.done = true;
  pa_threaded_mainloop_signal(answer.loop, 0);
  return false;
}

void sourceInfo(pa_context*, const pa_source_info* info, int eol, void* data) {
  auto* answer = static_cast<Answer*>(data);
  if (!listed(info, eol, *answer)) return;
  auto facts = commonFacts(*info);
  // A source that monitors no sink carries PA_INVALID_INDEX here.
  facts.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
  answer->devices.push_back(std::move(facts));
}

void sinkInfo(pa_context*, const pa_sink_info* info, int eol, void* data) {
  auto* answer = static_cast<Answer*>(data);
  if (!listed(info, eol, *answer)) return;
  auto facts = commonFacts(*info);
  facts.monitorSourceName = info->monitor_source_name ? info->monitor_source_name : "";
  answer->devices.push_back(std::move(facts));
}

void serverInfo(pa_context*, const pa_server_info* info, void* data) {
  auto* answer = static_cast<Answer*>(data);
  if (info) {
    answer->defaultSource = info->default_source_name ? info->default_source_name : "";
    answer->defaultSink = info->default_sink_name ? info->default_sink_name : "";
  }
  // Server info arrives in a single call with no end marker, so this call finishes the wait
  // itself, even when `info` is null.
  answer->done = true;
  pa_threaded_mainloop_signal(answer->loop, 0);
}

// Runs one query and waits for its answer; nothing when it could not be asked or took too long.
template <typename Start>
std::optional<Answer> ask(PulseConnection& connection, Start start) {
  if (connection.isOnLoopThread()) return std::nullopt;  // would wait for itself
  Answer answer;
  answer.loop = connection.loop();
  // Held from before the query starts until the result is returned, so callbacks can touch
  // `answer` only while `waitUntil` has let go of the lock inside its wait.
  PulseConnection::Lock lock(connection);
  if (!connection.isReady()) return std::nullopt;
  pa_operation* operation = start(connection.context(), &answer);
  if (!operation) return std::nullopt;
  const double deadline = PulseConnection::deadlineFromNow();
  // The operation's state is tested too because a lost connection cancels it without calling back:
  // `done` then stays false, and the caller gets nothing without waiting out the deadline.
  while (!answer.done && pa_operation_get_state(operation) == PA_OPERATION_RUNNING)
    if (!connection.waitUntil(deadline)) break;
  if (!answer.done) {
    // The callbacks hold a pointer to `answer`: cancel them before it goes away.
    pa_operation_cancel(operation);
    pa_operation_unref(operation);
    return std::nullopt;
  }
  pa_operation_unref(operation);
  return answer;
}

// Runs on the loop thread, and so do the handlers it calls. A handler that queries the server from
// here gets an empty answer, since `ask` refuses that thread; it has to pass such work to another
// one.
void changed(pa_context*, pa_subscription_event_type_t type, uint32_t index, void* data) {
  auto* shared = static_cast<PulseSoundServer::Shared*>(data);
  // One value packs both parts: a removed source arrives as 0x21, which splits into facility 0x1
  // (source) and type 0x20 (remove). New and changed devices are not told apart below.
  const auto facility = type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  const auto what = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  SoundServerChange change;
  if (facility == PA_SUBSCRIPTION_EVENT_SERVER) {
    change = {SoundServerChange::Kind::defaults, 0};
  } else if (facility == PA_SUBSCRIPTION_EVENT_SOURCE) {
    change = {
        what == PA_SUBSCRIPTION_EVENT_REMOVE ? SoundServerChange::Kind::sourceRemoved : SoundServerChange::Kind::source,
        index};
  } else if (facility == PA_SUBSCRIPTION_EVENT_SINK) {
    change = {
        what == PA_SUBSCRIPTION_EVENT_REMOVE ? SoundServerChange::Kind::sinkRemoved : SoundServerChange::Kind::sink,
        index};
  } else {
    return;
  }
  // The handlers are copied and then called with the mutex free, so that one of them may subscribe
  // or drop a subscription without deadlocking on it.
  std::vector<SoundServer::ChangeHandler> handlers;
  {
    std::lock_guard guard(shared->mutex);
    for (auto& [key, handler] : shared->handlers) handlers.push_back(handler);
  }
  for (auto& handler : handlers) handler(change);
}

class PulseSubscription final : public SoundServer::Subscription {
 public:
  PulseSubscription(std::weak_ptr<PulseSoundServer::Shared> shared, int key) : shared_(std::move(shared)), key_(key) {}
  ~PulseSubscription() override {
    // The pointer locked here keeps `Shared` alive until the guard has released its mutex. When
    // the server object is already gone there is nothing left to erase.
    if (auto shared = shared_.lock()) {
      std::lock_guard guard(shared->mutex);
      shared->handlers.erase(key_);
    }
  }

 private:
  std::weak_ptr<PulseSoundServer::Shared> shared_;
  int key_;
};

}  // namespace

std::expected<std::shared_ptr<PulseSoundServer>, int> PulseSoundServer::open() {
  auto connection = PulseConnection::open("Tallowmere devices");
  if (!connection) return std::unexpected(connection.error());
  std::shared_ptr<PulseSoundServer> server(new PulseSoundServer(std::move(*connection)));
  PulseConnection::Lock lock(*server->connection_);
  // The callback gets a plain pointer to `Shared`; it stays valid because the destructor clears
  // the callback before the server's reference goes.
  pa_context_set_subscribe_callback(server->connection_->context(), changed, server->shared_.get());
  const auto mask =
      pa_subscription_mask_t(PA_SUBSCRIPTION_MASK_SERVER | PA_SUBSCRIPTION_MASK_SOURCE | PA_SUBSCRIPTION_MASK_SINK);
  // The outcome is not waited for. Giving up this reference does not cancel the request, as the
  // context holds its own while it is under way.
  if (pa_operation* operation = pa_context_subscribe(server->connection_->context(), mask, nullptr, nullptr))
    pa_operation_unref(operation);
  return server;
}

PulseSoundServer::PulseSoundServer(std::unique_ptr<PulseConnection> connection)
    : connection_(std::move(connection)), shared_(std::make_shared<Shared>()) {}

PulseSoundServer::~PulseSoundServer() {
  {
    // The block ends before `reset`, because destroying the connection joins the loop thread,
    // which needs this lock to finish. After `reset` no callback can reach `shared_`.
    PulseConnection::Lock lock(*connection_);
    pa_context_set_subscribe_callback(connection_->context(), nullptr, nullptr);
  }
  connection_.reset();
}

std::optional<std::string> PulseSoundServer::defaultSourceName() {
  auto answer =
      ask(*connection_, [](pa_context* c, Answer* a) { return pa_context_get_server_info(c, serverInfo, a); });
  // A server without a default gives an empty name, reported the same way as a failed query.
  if (!answer || answer->defaultSource.empty()) return std::nullopt;
  return answer->defaultSource;
}

std::optional<std::string> PulseSoundServer::defaultSinkName() {
  auto answer =
      ask(*connection_, [](pa_context* c, Answer* a) { return pa_context_get_server_info(c, serverInfo, a); });
  if (!answer || answer->defaultSink.empty()) return std::nullopt;
  return answer->defaultSink;
}

std::optional<AudioDeviceFacts> PulseSoundServer::source(const std::string& name) {
  // Capturing `name` by reference is enough, as the lambda runs inside `ask`, before this method
  // returns.
  auto answer = ask(*connection_, [&](pa_context* c, Answer* a) {
    return pa_context_get_source_info_by_name(c, name.c_str(), sourceInfo, a);
  });
  if (!answer || answer->devices.empty()) return std::nullopt;
  return answer->devices.front();
}

std::optional<AudioDeviceFacts> PulseSoundServer::sink(const std::string& name) {
  auto answer = ask(*connection_, [&](pa_context* c, Answer* a) {
    return pa_context_get_sink_info_by_name(c, name.c_str(), sinkInfo, a);
  });
  if (!answer || answer->devices.empty()) return std::nullopt;
  return answer->devices.front();
}

std::vector<AudioDeviceFacts> PulseSoundServer::sources() {
  auto answer =
      ask(*connection_, [](pa_context* c, Answer* a) { return pa_context_get_source_info_list(c, sourceInfo, a); });
  // An empty list can mean a failed query as well as no sources. Monitors of sinks are listed too,
  // marked by `isMonitor`.
  return answer ? answer->devices : std::vector<AudioDeviceFacts>{};
}

std::unique_ptr<SoundServer::Subscription> PulseSoundServer::subscribe(ChangeHandler onChange) {
  // Takes only the mutex, not the loop's lock, so it can be called from any thread, a running
  // handler's included.
  std::lock_guard guard(shared_->mutex);
  const int key = shared_->nextKey++;
  shared_->handlers[key] = std::move(onChange);
  return std::make_unique<PulseSubscription>(shared_, key);
}

}  // namespace tallowmere::platform
