// tallowmere-service, the program itself, holding 10,000 objects (50 accounts of 200 each, the
// sealed details and transcripts of a person's records: 2 KiB and 48 KiB in turn), and 50 clients
// at once on it, each through the program's own client on connections of its own: it signs in,
// reads its account's change feed page by page, and uploads five objects (start, storage write,
// commit), three times over. The figures: each call's latency (p50, p99, the worst) over all
// clients, and the program's peak resident memory, read from the system once the clients are done
// (goal: under 200 MB).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/Files.hpp"
#include "bench/DoubleBenchSignUp.hpp"
#include "bench/KeptServiceOnLoopback.hpp"
#include "bench/PairedRounds.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/ServiceRules.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "testsupport/BuiltPrograms.hpp"

namespace {

using namespace tallowmere;
namespace fs = std::filesystem;
using ServiceLoadClock = std::chrono::steady_clock;

constexpr int serviceLoadClients = 50;
constexpr int serviceLoadObjectsEach = 200;
constexpr int serviceLoadRounds = 3;
constexpr int serviceLoadUploadsEachRound = 5;
constexpr double serviceLoadMostMB = 200;

std::string serviceLoadEmail(int n) { return "client-" + std::to_string(n) + "@example.com"; }

base::Bytes serviceLoadBody(std::size_t size, int seed) {
  base::Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + seed * 7 + 17);
  return bytes;
}

// One object sent to the service's rules in process, as a computer's upload leaves it: the record's
// details, or its transcript once its details are there.
void serviceLoadPlant(ServiceRules& rules, const std::string& token, const base::UUID& record, bool transcript, int n) {
  const auto now = Wire::momentText(std::chrono::system_clock::now());
  const auto bytes = serviceLoadBody(transcript ? 48 * 1024 : 2 * 1024, n);
  auto started =
      rules.objects().startUpload(token, SyncUpload{transcript ? SyncObjectKind::transcript : SyncObjectKind::details,
                                                    record, record, now, now, "sealed", 1, std::ssize(bytes), 0});
  if (!started || !rules.objects().putObject(bytes, started->url) ||
      !rules.objects().commitUpload(token, started->uploadID))
    std::abort();
}

// A data folder the program starts on: 50 accounts and their 10,000 objects, committed to its store
// by the service in process, which is then closed.
void serviceLoadMakeFolder(const fs::path& folder) {
  bench::KeptServiceOnLoopback maker(folder);
  for (int client = 0; client < serviceLoadClients; ++client) {
    const auto token = bench::signUpOnTheDouble(maker.rules(), serviceLoadEmail(client), base::UUID::random());
    for (int n = 0; n < serviceLoadObjectsEach; n += 2) {
      const auto record = base::UUID::random();
      serviceLoadPlant(maker.rules(), token, record, false, n);
      serviceLoadPlant(maker.rules(), token, record, true, n + 1);
    }
  }
  // Any request through the service commits what the rules took in.
  RulesHttpRequest asking;
  asking.method = "GET";
  asking.path = "/v1/keys";
  (void)maker.kept().serve(asking);
}

// A folder of the run's, removed after the program on it has ended.
struct ServiceLoadFolder {
  fs::path path = [] {
    char pattern[] = "/tmp/tallowmere-serviceload-XXXXXX";
    return fs::path(::mkdtemp(pattern));
  }();
  ~ServiceLoadFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// The program on the folder, on a port the system picked for a moment ago.
struct ServiceLoadProgram {
  fs::path data;
  pid_t pid = -1;
  int output = -1;
  std::string address;

  explicit ServiceLoadProgram(fs::path folder) : data(std::move(folder)) {}
  ~ServiceLoadProgram() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    if (output >= 0) ::close(output);
  }

  bool start() {
    // A port free now, chosen by the system for a socket closed at once.
    const int port = [] {
      const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in bound{};
      bound.sin_family = AF_INET;
      bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      socklen_t length = sizeof bound;
      const bool picked = ::bind(probe, reinterpret_cast<sockaddr*>(&bound), sizeof bound) == 0 &&
                          ::getsockname(probe, reinterpret_cast<sockaddr*>(&bound), &length) == 0;
      ::close(probe);
      return picked ? int(ntohs(bound.sin_port)) : 0;
    }();
    const std::string config = "{\"host\": \"127.0.0.1\", \"port\": " + std::to_string(port) + "}\n";
    if (!base::files::writeAtomically(data / "service.json", std::string_view(config))) return false;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    pid = ::fork();
    if (pid == 0) {
      ::dup2(ends[1], STDOUT_FILENO);
      ::execl(TALLOWMERE_SERVICE_PROGRAM, TALLOWMERE_SERVICE_PROGRAM, "--data", data.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(ends[1]);
    output = ends[0];
    std::string read;
    const std::string serving = "tallowmere-service serves at ";
    while (read.find(serving) == std::string::npos || read.find('\n', read.find(serving)) == std::string::npos) {
      pollfd waiting{output, POLLIN, 0};
      if (::poll(&waiting, 1, 120'000) <= 0) return false;
      char buffer[4096];
      const auto count = ::read(output, buffer, sizeof buffer);
      if (count <= 0) return false;
      read.append(buffer, static_cast<std::size_t>(count));
    }
    const auto from = read.find(serving) + serving.size();
    address = read.substr(from, read.find('\n', from) - from);
    return true;
  }

  // The peak of the program's resident memory so far, in MB; its current one with `now`.
  double residentMB(bool peak = true) const {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string field = peak ? "VmHWM:" : "VmRSS:";
    for (std::string line; std::getline(status, line);)
      if (line.starts_with(field)) return std::stod(line.substr(field.size())) / 1024;
    return -1;
  }

  std::shared_ptr<HttpsServiceClient> client() const {
    platform::CurlServiceTransport::Settings trusting;
    trusting.certificateAuthorities = data / "certificate.pem";
    return std::make_shared<HttpsServiceClient>(*ServiceEnvironment::configured(address), "1", "1",
                                                std::make_shared<platform::CurlServiceTransport>(trusting));
  }
};

// Every call's latency, in milliseconds, by what it was.
struct ServiceLoadTimes {
  std::mutex lock;
  std::map<std::string, std::vector<double>> byCall;
  int failures = 0;

  template <typename Call>
  bool time(const char* what, Call call) {
    const auto began = ServiceLoadClock::now();
    const bool done = call();
    const double ms = std::chrono::duration<double, std::milli>(ServiceLoadClock::now() - began).count();
    std::lock_guard held(lock);
    byCall[what].push_back(ms);
    if (!done) ++failures;
    return done;
  }
};

double serviceLoadPercentile(std::vector<double> values, double share) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(share * double(values.size() - 1) + 0.5);
  return values[std::min(at, values.size() - 1)];
}

// One client's work: sign in, read the whole feed, upload five, three times over.
void serviceLoadClient(const ServiceLoadProgram& program, int n, ServiceLoadTimes& times, std::barrier<>& together) {
  const auto client = program.client();
  const ServiceDevice device{base::UUID::random(), "linux", base::UUID::random(), base::UUID::random(), std::nullopt};
  together.arrive_and_wait();
  for (int round = 0; round < serviceLoadRounds; ++round) {
    std::string token;
    if (!times.time("signIn", [&] {
          auto signedIn = client->account().signIn(serviceLoadEmail(n),
                                                   base::bytesOf("sign-in secret of " + serviceLoadEmail(n)), device);
          if (signedIn) token = signedIn->session.accessToken;
          return signedIn.has_value();
        }))
      return;
    std::int64_t after = 0;
    for (bool more = true; more;) {
      if (!times.time("feedPage", [&] {
            auto page = client->objects().changes(token, after, 100);
            if (!page) return false;
            after = page->nextAfter;
            more = page->hasMore;
            return true;
          }))
        return;
    }
    for (int upload = 0; upload < serviceLoadUploadsEachRound; ++upload) {
      const auto bytes = serviceLoadBody(16 * 1024, upload);
      const auto now = Wire::momentText(std::chrono::system_clock::now());
      const auto record = base::UUID::random();
      StartedUpload started;
      const bool sent = times.time("uploadStart", [&] {
        auto asked = client->objects().startUpload(
            token, SyncUpload{SyncObjectKind::details, record, record, now, now, "sealed", 1, std::ssize(bytes), 0});
        if (asked) started = *asked;
        return asked.has_value();
      }) && times.time("uploadWrite", [&] {
        return client->objects().putObject(bytes, started.url).has_value();
      }) && times.time("uploadCommit", [&] {
        return client->objects().commitUpload(token, started.uploadID).has_value();
      });
      if (!sent) return;
    }
  }
}

void fiftyClientsOnTheServiceAtTenThousandObjects(benchmark::State& state) {
  const ServiceLoadFolder root;
  serviceLoadMakeFolder(root.path);
  ServiceLoadProgram program(root.path / "data");
  if (!program.start()) return state.SkipWithError("the service program did not start");
  const double startedMB = program.residentMB();
  ServiceLoadTimes times;
  double seconds = 0;
  for (auto _ : state) {
    std::barrier together(serviceLoadClients + 1);
    std::vector<std::thread> clients;
    for (int n = 0; n < serviceLoadClients; ++n)
      clients.emplace_back([&, n] { serviceLoadClient(program, n, times, together); });
    together.arrive_and_wait();
    const auto began = ServiceLoadClock::now();
    for (auto& client : clients) client.join();
    seconds = std::chrono::duration<double>(ServiceLoadClock::now() - began).count();
    state.SetIterationTime(seconds);
  }
  const double peakMB = program.residentMB();
  std::vector<double> all;
  for (const auto& [what, list] : times.byCall) {
    all.insert(all.end(), list.begin(), list.end());
    state.counters[what + "P99Ms"] = serviceLoadPercentile(list, 0.99);
  }
  state.counters["calls"] = double(all.size());
  state.counters["failedCalls"] = times.failures;
  state.counters["p50Ms"] = serviceLoadPercentile(all, 0.5);
  state.counters["p99Ms"] = serviceLoadPercentile(all, 0.99);
  state.counters["worstMs"] = serviceLoadPercentile(all, 1);
  state.counters["callsPerSecond"] = double(all.size()) / std::max(seconds, 1e-9);
  state.counters["startedMB"] = startedMB;
  state.counters["peakMB"] = peakMB;
  state.counters["objects"] = serviceLoadClients * serviceLoadObjectsEach;
  if (times.failures > 0) state.SkipWithError("calls of the clients failed");
  const bool met = peakMB > 0 && peakMB < serviceLoadMostMB;
  char label[96];
  std::snprintf(label, sizeof label, "goal peak memory < %.0f MB: %s", serviceLoadMostMB, met ? "met" : "missed");
  state.SetLabel(label);
  state.counters["goal"] = serviceLoadMostMB;
  state.counters["goalMet"] = met ? 1 : 0;
}
BENCHMARK(fiftyClientsOnTheServiceAtTenThousandObjects)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
