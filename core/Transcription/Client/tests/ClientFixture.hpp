/*
 * Lets the client's tests run without network, real waiting or a system log. A ClientFixture owns
 * the fakes and builds clients over them: ScriptedTransport plays back prepared outcomes and
 * records the requests, the sleeper notes each wait and returns at once, and the clocks advance by
 * a fixed step per reading. A test sets up the script and the fixture's fields first, calls
 * `transcribe`, then inspects what was recorded. The callbacks point back at the fixture, so it
 * must stay in place and outlive the clients it builds.
 */
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Transcription/Client/OpenAITranscriptionClient.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere::testing {

// Reports each level as disabled and drops what is written; tests read the lines kept by the
// fixture instead.
class SilentSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// Answers each request with the next scripted outcome and keeps what was sent.
class ScriptedTransport final : public TranscriptionTransport {
 public:
  struct Sent {
    std::string address;
    std::string bearer;
    std::string contentType;
    std::map<std::string, std::string> headers;
    base::Bytes body;
  };

  // Takes one outcome and one step from two independent queues. With the script used up, the
  // request gets a default TransportNoReply, so a test that expects fewer requests sees the
  // surplus in the attempt count and in `sent`.
  TransportOutcome send(const TransportRequest& request, const Progress& progress, std::stop_token) override {
    std::function<void()> before;
    TransportOutcome outcome = TransportNoReply{};
    {
      std::lock_guard guard(lock_);
      // The body is copied because the request holds a view of bytes that are gone once
      // `transcribe` returns.
      sent_.push_back({request.address, request.bearer, request.contentType, request.headers,
                       base::Bytes(request.body.begin(), request.body.end())});
      if (!script_.empty()) {
        outcome = script_.front();
        script_.pop_front();
      }
      if (!beforeAnswers_.empty()) {
        before = beforeAnswers_.front();
        beforeAnswers_.pop_front();
      }
    }
    // Both callbacks run after the lock is released, so a step may call `sent` without blocking on
    // a mutex its own thread holds. The step comes last before the answer, where a test can change
    // things while the request is still under way.
    if (progress) progress(1.0);
    if (before) before();
    return outcome;
  }

  // Replaces the whole script, whereas `beforeAnswering` adds to its queue. Neither takes the
  // lock, so call them before the requests start.
  void script(std::vector<TransportOutcome> outcomes) { script_.assign(outcomes.begin(), outcomes.end()); }
  // Runs before the next answers are given, one per request.
  void beforeAnswering(std::function<void()> step) { beforeAnswers_.push_back(std::move(step)); }
  // Returns a copy, which later requests do not change.
  std::vector<Sent> sent() const {
    std::lock_guard guard(lock_);
    return sent_;
  }

 private:
  mutable std::mutex lock_;
  std::deque<TransportOutcome> script_;
  std::deque<std::function<void()>> beforeAnswers_;
  std::vector<Sent> sent_;
};

// An answer whose trace has a sent size but neither error nor metrics, so its log entry has no
// "protocol" or "connected".
inline TransportOutcome reply(int status, std::string body = "", std::map<std::string, std::string> headers = {}) {
  return TransportReply{status, base::bytesOf(body), std::move(headers),
                        TransportTrace{1234, std::nullopt, std::nullopt}};
}
// The flag decides how the client goes on: true leads to the single resend, false to ordinary
// repeats. The sent size in the trace, 1234 or 10, is there for the log alone.
inline TransportOutcome noReply(bool bodyFullySent) {
  return TransportNoReply{bodyFullySent, TransportTrace{bodyFullySent ? 1234 : 10, 28, std::nullopt}};
}
// The connection refused for the server's certificate: nothing of the body went out.
inline TransportOutcome certificateRefused() {
  return TransportNoReply{false, TransportTrace{0, 60, std::nullopt}, true};
}
inline TransportOutcome timedOutAfterUpload() { return TransportTimedOutAfterUpload{TransportTrace{1234, 28, {}}}; }

// A client over a scripted transport, a memory secret store, a recording sleeper and a log whose
// lines are kept.
struct ClientFixture {
  enum class Route { direct, maker };

  // The key is stored for both routes. Passing false for `withAuthorized` leaves the maker's route
  // without a signed-in call, which the client must answer with signedOut.
  explicit ClientFixture(Route route = Route::direct, bool withAuthorized = true) : route(route) {
    (void)secrets->write(base::bytesOf("sk-test-key"), SecretAccount::openAIKey);
    if (route == Route::maker && withAuthorized)
      authorized = [this](const TranscriptionRouteHolder::SignedInCall& call) -> std::optional<TransportOutcome> {
        // Read at the time of the call, so a test can clear `signedIn` after building the fixture.
        if (!signedIn) return std::nullopt;
        auto outcome = call(token);
        // The wrapper renews the sign-in once on a 401 and runs the body again.
        if (auto* r = outcome ? std::get_if<TransportReply>(&*outcome) : nullptr; r && r->status == 401 && renews) {
          // The new token stays in the fixture, so later attempts start with it. A second 401 is
          // returned as it is, which leaves one attempt with two requests.
          token = "renewed-token";
          outcome = call(token);
        }
        return outcome;
      };
  }

  // Builds a fresh client on each call; what they record collects in the same fixture.
  OpenAITranscriptionClient client() {
    OpenAITranscriptionClient::Parts parts;
    parts.transport = transport;
    parts.route = route == Route::maker ? TranscriptionRoute(TallowmereRoute{"https://service.example/"})
                                        : TranscriptionRoute(OpenAIRoute{});
    parts.secrets = secrets;
    parts.authorized = authorized;
    parts.allowanceSeen = [this](const AllowanceHeader& h) {
      allowances.push_back(h);
      events.push_back("allowance");
    };
    parts.log = log;
    // Keeps the length and returns at once, so `sleeps` shows the exact order of waits, such as 5
    // then 10.
    parts.sleep = [this](double seconds, std::stop_token) { sleeps.push_back(seconds); };
    // Each reading moves its clock on, so two readings around a call differ by exactly 1.5 and 1.0
    // seconds. That gives the logged durations fixed values.
    parts.clocks = CallClocks{[this] { return continuous += 1.5; }, [this] { return suspending += 1.0; }};
    parts.clientHeaders = [] { return std::map<std::string, std::string>{{"X-Tallowmere-Client", "linux/0.1.0"}}; };
    return OpenAITranscriptionClient(std::move(parts));
  }

  // The base address counts on the direct route only; the maker's route takes its own from
  // `client`.
  TranscriptionRequest request() const {
    return TranscriptionRequest{"https://speech.example/", "model-a", base::bytesOf("AUDIO"), {}};
  }

  ClientOutcome transcribe() {
    return client().transcribe(request(), RecordingSource::system, 4,
                               [this](int attempt, double fraction) { uploads.emplace_back(attempt, fraction); });
  }

  // The pointers lead into `lines` and may dangle once another line is logged, so ask again after
  // each further request.
  std::vector<const marlowgate::LogLine*> linesWith(std::string_view code) const {
    std::vector<const marlowgate::LogLine*> found;
    for (const auto& line : lines)
      if (line.code == code) found.push_back(&line);
    return found;
  }

  Route route;
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
  std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
  std::optional<TranscriptionRouteHolder::Authorized> authorized;
  bool signedIn = true;
  bool renews = true;
  std::string token = "access-token";
  std::vector<AllowanceHeader> allowances;
  std::vector<std::string> events;
  std::vector<double> sleeps;
  std::vector<std::pair<int, double>> uploads;
  double continuous = 100;
  double suspending = 50;
  std::vector<marlowgate::LogLine> lines;
  // Declared after `lines`, which its callback fills, so `lines` exists before the log and is
  // destroyed after this member.
  std::shared_ptr<marlowgate::Log> log = std::make_shared<marlowgate::Log>(
      marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; },
      [this](const marlowgate::LogLine& line) { lines.push_back(line); }, std::make_shared<SilentSystemLog>());
};

}  // namespace tallowmere::testing
