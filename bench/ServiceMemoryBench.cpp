// tallowmere-service, the program itself, on each store (SQLite in its data folder; PostgreSQL, a
// private server of the benchmark's, with the bodies in the database) holding 10,000 and 100,000
// objects (50 accounts, each object 4 KiB of sealed bytes), with 50 clients at once on it, each
// through the program's own client on connections of its own: it signs in, reads its account's
// change feed page by page, reads 20 of its objects' bodies and uploads five objects (start,
// storage write, commit), twice over. The figures: the program's start (until it serves), its
// resident memory once started and once the clients are done (the peak, VmHWM, and the current,
// VmRSS, from /proc), and the bytes each object adds to them between the two sizes. Goal: the peak
// under 200 MB at 100,000 objects on both stores.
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
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/Files.hpp"
#include "bench/BenchPostgres.hpp"
#include "bench/DoubleBenchSignUp.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "core/Service/Wire.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "service/Keeping/KeptService.hpp"
#include "service/Store/PostgresServiceStore.hpp"
#include "service/Store/SQLiteServiceStore.hpp"
#include "testsupport/BuiltPrograms.hpp"

namespace {

using namespace tallowmere;
namespace fs = std::filesystem;
using ServiceMemoryClock = std::chrono::steady_clock;

constexpr int serviceMemoryClients = 50;
constexpr std::size_t serviceMemoryBodyBytes = 4096;
constexpr int serviceMemoryRounds = 2;
constexpr int serviceMemoryReadsEachRound = 20;
constexpr int serviceMemoryUploadsEachRound = 5;
constexpr double serviceMemoryMostMB = 200;

std::string serviceMemoryEmail(int n) { return "client-" + std::to_string(n) + "@example.com"; }

base::Bytes serviceMemoryBody(int seed) {
  base::Bytes bytes(serviceMemoryBodyBytes);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + seed * 7 + 17);
  // Distinct bodies: each object its own row of bodies.
  for (std::size_t i = 0; i < sizeof seed; ++i) bytes[i] = static_cast<std::uint8_t>(seed >> (8 * i));
  return bytes;
}

// Where the program keeps its rows: a data folder alone, or a database beside it.
struct ServiceMemoryStore {
  fs::path folder;
  std::string database;  // empty: SQLite in the folder

  std::unique_ptr<service::ServiceStore> open() const {
    if (database.empty()) {
      auto store = service::SQLiteServiceStore::open(folder);
      if (!store) std::abort();
      return std::move(*store);
    }
    auto store = service::PostgresServiceStore::open({database, std::nullopt});
    if (!store) std::abort();
    return std::move(*store);
  }
};

// The store made by the service in process: 50 accounts and their `objects`, committed together.
void serviceMemoryFill(const ServiceMemoryStore& where, int objects) {
  auto kept = service::KeptService::open(where.open(), "https://127.0.0.1/", [](const RulesSentCode&) {});
  if (!kept) std::abort();
  ServiceRules& rules = (*kept)->rules();
  const auto now = Wire::momentText(std::chrono::system_clock::now());
  for (int client = 0; client < serviceMemoryClients; ++client) {
    const auto token = bench::signUpOnTheDouble(rules, serviceMemoryEmail(client), base::UUID::random());
    for (int n = client; n < objects; n += serviceMemoryClients) {
      const auto record = base::UUID::random();
      const auto bytes = serviceMemoryBody(n);
      auto started = rules.objects().startUpload(
          token, SyncUpload{SyncObjectKind::details, record, record, now, now, "sealed", 1, std::ssize(bytes), 0});
      if (!started || !rules.objects().putObject(bytes, started->url) ||
          !rules.objects().commitUpload(token, started->uploadID))
        std::abort();
    }
  }
  // Any request through the service commits what the rules took in.
  RulesHttpRequest asking;
  asking.method = "GET";
  asking.path = "/v1/keys";
  (void)(*kept)->serve(asking);
}

// The program on the store, on a port the system picked a moment ago; ended with this object.
struct ServiceMemoryProgram {
  explicit ServiceMemoryProgram(ServiceMemoryStore where) : store(std::move(where)) {}
  ServiceMemoryProgram(const ServiceMemoryProgram&) = delete;
  ServiceMemoryProgram& operator=(const ServiceMemoryProgram&) = delete;

  ServiceMemoryStore store;
  pid_t pid = -1;
  int output = -1;
  std::string address;
  double startSeconds = 0;

  ~ServiceMemoryProgram() {
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    if (output >= 0) ::close(output);
  }

  bool start() {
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
    std::string config = "{\"host\": \"127.0.0.1\", \"port\": " + std::to_string(port);
    if (!store.database.empty()) config += ", \"database\": \"" + store.database + "\"";
    config += "}\n";
    if (!base::files::writeAtomically(store.folder / "service.json", std::string_view(config))) return false;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return false;
    const auto began = ServiceMemoryClock::now();
    pid = ::fork();
    if (pid == 0) {
      ::dup2(ends[1], STDOUT_FILENO);
      ::execl(TALLOWMERE_SERVICE_PROGRAM, TALLOWMERE_SERVICE_PROGRAM, "--data", store.folder.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(ends[1]);
    output = ends[0];
    std::string read;
    const std::string serving = "tallowmere-service serves at ";
    while (read.find(serving) == std::string::npos || read.find('\n', read.find(serving)) == std::string::npos) {
      pollfd waiting{output, POLLIN, 0};
      if (::poll(&waiting, 1, 300'000) <= 0) return false;
      char buffer[4096];
      const auto count = ::read(output, buffer, sizeof buffer);
      if (count <= 0) return false;
      read.append(buffer, static_cast<std::size_t>(count));
    }
    startSeconds = std::chrono::duration<double>(ServiceMemoryClock::now() - began).count();
    const auto from = read.find(serving) + serving.size();
    address = read.substr(from, read.find('\n', from) - from);
    return true;
  }

  // The program's resident memory in MB: its peak so far (VmHWM), or now (VmRSS).
  double residentMB(const char* field) const {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string name = std::string(field) + ":";
    for (std::string line; std::getline(status, line);)
      if (line.starts_with(name)) return std::stod(line.substr(name.size())) / 1024;
    return -1;
  }

  std::shared_ptr<HttpsServiceClient> client() const {
    platform::CurlServiceTransport::Settings trusting;
    trusting.certificateAuthorities = store.folder / "certificate.pem";
    return std::make_shared<HttpsServiceClient>(*ServiceEnvironment::configured(address), "1", "1",
                                                std::make_shared<platform::CurlServiceTransport>(trusting));
  }
};

// One client's work: sign in, read the whole feed and some bodies, upload five, twice over; false
// at the first call that failed.
bool serviceMemoryClient(const ServiceMemoryProgram& program, int n, std::barrier<>& together) {
  const auto client = program.client();
  const ServiceDevice device{base::UUID::random(), "linux", base::UUID::random(), base::UUID::random(), std::nullopt};
  together.arrive_and_wait();
  for (int round = 0; round < serviceMemoryRounds; ++round) {
    auto signedIn = client->account().signIn(serviceMemoryEmail(n),
                                             base::bytesOf("sign-in secret of " + serviceMemoryEmail(n)), device);
    if (!signedIn) return false;
    const auto token = signedIn->session.accessToken;
    std::vector<std::string> addresses;
    std::int64_t after = 0;
    for (bool more = true; more;) {
      auto page = client->objects().changes(token, after, 100);
      if (!page) return false;
      for (const auto& row : page->changes)
        if (row.downloadURL && addresses.size() < serviceMemoryReadsEachRound) addresses.push_back(*row.downloadURL);
      after = page->nextAfter;
      more = page->hasMore;
    }
    for (const auto& address : addresses) {
      auto body = client->objects().getObject(address);
      if (!body || !*body || (*body)->size() != serviceMemoryBodyBytes) return false;
    }
    for (int upload = 0; upload < serviceMemoryUploadsEachRound; ++upload) {
      const auto bytes = serviceMemoryBody(-1 - n * 100 - round * 10 - upload);
      const auto now = Wire::momentText(std::chrono::system_clock::now());
      const auto record = base::UUID::random();
      auto started = client->objects().startUpload(
          token, SyncUpload{SyncObjectKind::details, record, record, now, now, "sealed", 1, std::ssize(bytes), 0});
      if (!started || !client->objects().putObject(bytes, started->url) ||
          !client->objects().commitUpload(token, started->uploadID))
        return false;
    }
  }
  return true;
}

// One store at one size: its start, then the clients; the figures under the prefix.
bool serviceMemoryRun(benchmark::State& state, const ServiceMemoryStore& where, int objects,
                      const std::string& prefix) {
  serviceMemoryFill(where, objects);
  ServiceMemoryProgram program(where);
  if (!program.start()) return false;
  state.counters[prefix + "StartMs"] = program.startSeconds * 1000;
  state.counters[prefix + "StartedMB"] = program.residentMB("VmHWM");
  state.counters[prefix + "StartedNowMB"] = program.residentMB("VmRSS");
  std::barrier together(serviceMemoryClients + 1);
  std::vector<std::thread> clients;
  std::vector<char> done(serviceMemoryClients, 0);
  for (int n = 0; n < serviceMemoryClients; ++n)
    clients.emplace_back([&, n] { done[n] = serviceMemoryClient(program, n, together); });
  together.arrive_and_wait();
  const auto began = ServiceMemoryClock::now();
  for (auto& client : clients) client.join();
  state.counters[prefix + "ClientsMs"] =
      std::chrono::duration<double, std::milli>(ServiceMemoryClock::now() - began).count();
  state.counters[prefix + "PeakMB"] = program.residentMB("VmHWM");
  state.counters[prefix + "NowMB"] = program.residentMB("VmRSS");
  return std::all_of(done.begin(), done.end(), [](char ok) { return ok != 0; });
}

// Both sizes on one store: the figures, the bytes each object adds, and the goal at 100,000.
void serviceMemoryBothSizes(benchmark::State& state, bool postgres) {
  std::unique_ptr<bench::BenchPostgres> server;
  if (postgres) {
    server = std::make_unique<bench::BenchPostgres>();
    if (!server->ready()) return state.SkipWithError("the benchmark's PostgreSQL did not start");
  }
  for (auto _ : state) {
    for (const int objects : {10'000, 100'000}) {
      char pattern[] = "/tmp/tallowmere-servicememory-XXXXXX";
      const fs::path root = ::mkdtemp(pattern);
      if (server) server->empty();
      const ServiceMemoryStore where{root / "data", server ? server->connection() : std::string()};
      fs::create_directory(where.folder);
      fs::permissions(where.folder, fs::perms::owner_all);
      const bool ran = serviceMemoryRun(state, where, objects, objects == 10'000 ? "at10k" : "at100k");
      std::error_code ignored;
      fs::remove_all(root, ignored);
      if (!ran) return state.SkipWithError("the program did not start, or a client's call failed");
    }
    state.SetIterationTime(state.counters["at100kStartMs"] / 1000);
  }
  const double perObject = (state.counters["at100kStartedMB"] - state.counters["at10kStartedMB"]) * 1048576 / 90'000;
  state.counters["startedBytesPerObject"] = perObject;
  state.counters["peakBytesPerObject"] =
      (state.counters["at100kPeakMB"] - state.counters["at10kPeakMB"]) * 1048576 / 90'000;
  state.counters["bodyBytes"] = serviceMemoryBodyBytes;
  const bool met = state.counters["at100kPeakMB"] < serviceMemoryMostMB;
  char label[96];
  std::snprintf(label, sizeof label, "goal peak at 100,000 objects < %.0f MB: %s", serviceMemoryMostMB,
                met ? "met" : "missed");
  state.SetLabel(label);
  state.counters["goal"] = serviceMemoryMostMB;
  state.counters["goalMet"] = met ? 1 : 0;
}

void fiftyClientsOnTheServiceOnSQLiteAtTenAndAHundredThousandObjects(benchmark::State& state) {
  serviceMemoryBothSizes(state, false);
}
BENCHMARK(fiftyClientsOnTheServiceOnSQLiteAtTenAndAHundredThousandObjects)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void fiftyClientsOnTheServiceOnPostgresAtTenAndAHundredThousandObjects(benchmark::State& state) {
  serviceMemoryBothSizes(state, true);
}
BENCHMARK(fiftyClientsOnTheServiceOnPostgresAtTenAndAHundredThousandObjects)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
