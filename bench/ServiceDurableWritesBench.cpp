// Durable writes through tallowmere-service, the program itself, beside their anchors in the same
// run: 1 and 8 clients, each a computer of an account of its own on connections of its own through
// the program's client, writing 4 KiB objects (upload start, storage write of the body, commit)
// over loopback HTTPS for a few seconds each; every one acknowledged only once it is on the disk.
//
// The anchors write one 4 KiB row a transaction with the same clients: on SQLite, python3's sqlite3
// module (one process a client, journal_mode=WAL and synchronous=FULL as the service's store sets
// them, a file on the same file system as the service's data folder); on PostgreSQL, pgbench with a
// script inserting one row, on the same private server the service keeps its rows in (set as the
// service's tests set theirs: bench/PrivatePostgres.hpp). The figures: objects a second, the
// anchor's rows a second, and their ratio; what an object cost: the bytes the program wrote to the
// disk (diskBytesPerObject: its log, its checkpoints and its files), the program's CPU
// (serviceCpuMicrosPerObject: TLS, the rules, the commits) and the times its threads left a core
// (serviceSwitchesPerObject: each sleep and wake-up a hand-off costs), the clients' own (clientCpu…, this
// process: the program's client, curl and TLS) and on PostgreSQL the server's (serverCpu…: its
// backends), with the share of the stretch its busiest backend (the program's one session of commits)
// ran on a core and waited for one (busiestBackendOnCore…, busiestBackendWaitingForCore…: near 1
// together, that session bounds the writes). Goal with 8 clients: at least half the anchor's.
// Beside them, the bound a write meets that is not the disk's: the same program with its SQLite store in
// a folder of memory (tmpfs), where every flush returns at once, written by as many clients. And the
// bound of the requests themselves (wire…): the same three requests an object through the same
// client, TLS and front, each answered at once with the answer the program gave the first of its
// kind, with neither the rules nor a store behind them: what no store or rules could go past. And
// the bound of the store's own work (sameWork…): the statements the store sends for an object, in
// its transactions, flushed as it flushes them, by python3's sqlite3 or pgbench with as many
// clients and nothing else to do (durableObjectCommits, below), with the server's CPU an object
// beside the program's and the anchor's a row on PostgreSQL; there also the same statements in the
// groups the program's commits may make of 8 clients' requests in flight (durableGroupings: one
// session's groups of 8 to 8 sessions' of 1), and the best of them (sameWorkGrouped…8). And the
// SQLite store's commit of an object alone, through the file layer the store opens its log through
// and through SQLite's own (durableStoreCommitsGatheredAndAlone).
//
// BENCH_DURABLE_SECONDS sets each measured stretch (3 s unless set).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "base/Files.hpp"
#include "bench/DoubleBenchSignUp.hpp"
#include "bench/PrivatePostgres.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/RulesRouteAnswers.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceFront/BoundedFront.hpp"
#include "service/Keeping/KeptService.hpp"
#include "service/Store/GatheredLogWrites.hpp"
#include "service/Store/InlineBodies.hpp"
#include "service/Store/PostgresServiceStore.hpp"
#include "service/Store/SQLiteServiceStore.hpp"
#include "testsupport/BuiltPrograms.hpp"

namespace {

using namespace tallowmere;
namespace fs = std::filesystem;
using DurableClock = std::chrono::steady_clock;

constexpr std::size_t durableObjectSize = 4096;
constexpr int durableMostClients = 8;
constexpr double durableGoal = 0.5;

double durableSeconds() {
  const char* set = std::getenv("BENCH_DURABLE_SECONDS");
  return set ? std::atof(set) : 3.0;
}

std::string durableEmail(int n) { return "writer-" + std::to_string(n) + "@example.com"; }

// A folder of the run's under `under`, removed once everything on it has ended.
struct DurableFolder {
  explicit DurableFolder(const std::string& under = "/tmp") {
    std::string pattern = under + "/tallowmere-durable-XXXXXX";
    path = ::mkdtemp(pattern.data());
  }
  fs::path path;
  ~DurableFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
};

// The accounts the clients write as, signed up by the service's rules in process over the store the
// program then opens: their access tokens.
std::vector<std::string> durableSignUp(std::unique_ptr<service::ServiceStore> store) {
  auto kept = service::KeptService::open(std::move(store), "https://127.0.0.1/", [](const RulesSentCode&) {});
  if (!kept) std::abort();
  std::vector<std::string> tokens;
  for (int n = 0; n < durableMostClients; ++n)
    tokens.push_back(bench::signUpOnTheDouble((*kept)->rules(), durableEmail(n), base::UUID::random()));
  // Any request through the service commits what the rules took in.
  RulesHttpRequest asking;
  asking.method = "GET";
  asking.path = "/v1/keys";
  (void)(*kept)->serve(asking);
  return tokens;
}

// The program on its data folder and a port free a moment ago, its output read and dropped.
class DurableProgram {
 public:
  DurableProgram(fs::path data, const std::string& storeMembers) : data_(std::move(data)) {
    const int port = freePort();
    const std::string config = "{\"host\": \"127.0.0.1\", \"port\": " + std::to_string(port) + storeMembers + "}\n";
    if (!base::files::writeAtomically(data_ / "service.json", std::string_view(config))) return;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(ends[1], STDOUT_FILENO);
      ::execl(TALLOWMERE_SERVICE_PROGRAM, TALLOWMERE_SERVICE_PROGRAM, "--data", data_.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(ends[1]);
    std::string read;
    const std::string serving = "tallowmere-service serves at ";
    while (read.find(serving) == std::string::npos || read.find('\n', read.find(serving)) == std::string::npos) {
      pollfd waiting{ends[0], POLLIN, 0};
      char buffer[4096];
      const auto count = ::poll(&waiting, 1, 120'000) > 0 ? ::read(ends[0], buffer, sizeof buffer) : 0;
      if (count <= 0) {
        ::close(ends[0]);
        return;
      }
      read.append(buffer, static_cast<std::size_t>(count));
    }
    const auto from = read.find(serving) + serving.size();
    address_ = read.substr(from, read.find('\n', from) - from);
    drain_ = std::thread([output = ends[0]] {
      char buffer[4096];
      while (::read(output, buffer, sizeof buffer) > 0) {
      }
      ::close(output);
    });
  }
  ~DurableProgram() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    if (drain_.joinable()) drain_.join();
  }
  DurableProgram(const DurableProgram&) = delete;
  DurableProgram& operator=(const DurableProgram&) = delete;

  bool serving() const { return !address_.empty(); }
  pid_t pid() const { return pid_; }

  std::shared_ptr<HttpsServiceClient> client() const { return clientAt(address_, data_); }
  const std::string& address() const { return address_; }
  const fs::path& data() const { return data_; }

  // The program's client of a service at that address whose certificate the data folder holds, over
  // `transport` (the program's own unless given).
  static std::shared_ptr<HttpsServiceClient> clientAt(const std::string& address, const fs::path& data,
                                                      std::shared_ptr<ServiceTransport> transport = nullptr) {
    if (!transport) {
      platform::CurlServiceTransport::Settings trusting;
      trusting.certificateAuthorities = data / "certificate.pem";
      transport = std::make_shared<platform::CurlServiceTransport>(trusting);
    }
    return std::make_shared<HttpsServiceClient>(*ServiceEnvironment::configured(address), "1", "1",
                                                std::move(transport));
  }

 private:
  static int freePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof bound;
    const bool picked = ::bind(probe, reinterpret_cast<sockaddr*>(&bound), sizeof bound) == 0 &&
                        ::getsockname(probe, reinterpret_cast<sockaddr*>(&bound), &length) == 0;
    ::close(probe);
    return picked ? int(ntohs(bound.sin_port)) : 0;
  }

  fs::path data_;
  pid_t pid_ = -1;
  std::string address_;
  std::thread drain_;
};

// One object written as the program writes one: its upload started, its body stored, committed.
bool durableWriteObject(HttpsServiceClient& client, const std::string& token, const base::Bytes& bytes) {
  const auto now = Wire::momentText(std::chrono::system_clock::now());
  const auto record = base::UUID::random();
  auto started = client.objects().startUpload(
      token, SyncUpload{SyncObjectKind::details, record, record, now, now, "sealed", 1, std::ssize(bytes), 0});
  return started && client.objects().putObject(bytes, started->url) &&
         client.objects().commitUpload(token, started->uploadID);
}

// One client's writes until the deadline: the objects acknowledged, or -1 after a call that failed.
long durableClientWrites(HttpsServiceClient& client, const std::string& token, DurableClock::time_point until,
                         int seed) {
  base::Bytes bytes(durableObjectSize);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 131 + seed * 7 + 17);
  long written = 0;
  while (DurableClock::now() < until) {
    // Every body distinct: bodies of the same bytes are kept once.
    for (std::size_t i = 0; i < sizeof written; ++i) bytes[i] = static_cast<std::uint8_t>(written >> (8 * i));
    if (!durableWriteObject(client, token, bytes)) return -1;
    ++written;
  }
  return written;
}

// What one stretch of writes through the program came to, and what each object cost.
struct DurableStretch {
  double perSecond = -1;  // objects acknowledged a second; -1 after a call that failed
  long objects = 0;
  double diskBytesPerObject = -1;  // -1 where the kernel does not count them
  double serviceCpuMicrosPerObject = -1;
  double clientCpuMicrosPerObject = -1;
  double serverCpuMicrosPerObject = -1;  // PostgreSQL's processes (its backends), where it is the store
  // The busiest of them (the program's one session of commits), the share of the stretch it ran on
  // a core and the share it waited for one, runnable: how near it is to bounding the writes.
  double busiestBackendOnCore = -1;
  double busiestBackendWaitingForCore = -1;
  double serviceSwitchesPerObject = -1;  // the times the program's threads left a core, each of them
};

// What the program and this process had spent so far.
struct DurableSpent {
  long bytesWritten = -1;         // the program's, to the disk (not the page cache's), or -1
  double serviceCpuSeconds = -1;  // the program's, every thread of it, or -1
  double clientCpuSeconds = 0;    // this process's: its clients'
};

// A process's CPU so far: its own (utime and stime, the 14th and 15th fields of its stat, counted
// after the name's closing parenthesis), or with `ofEndedChildren` that of its children it has
// waited for (cutime and cstime, the next two); -1 when unread.
double durableCpuSeconds(pid_t pid, bool ofEndedChildren = false) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto named = line.rfind(')');
  if (named == std::string::npos) return -1;
  std::istringstream fields(line.substr(named + 2));
  std::string field;
  for (int i = 3; i < (ofEndedChildren ? 16 : 14) && fields >> field; ++i) {
  }
  long user = 0, system = 0;
  if (!(fields >> user >> system)) return -1;
  return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

// The CPU of every child of the process so far (a PostgreSQL server's backends and workers), each
// by its pid, and of those it has waited for once they ended.
struct DurableChildrenCpu {
  std::map<pid_t, double> living;
  double ended = 0;
};

DurableChildrenCpu durableChildrenCpu(pid_t parent) {
  DurableChildrenCpu spent;
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  for (pid_t child; children >> child;)
    if (const double seconds = durableCpuSeconds(child); seconds >= 0) spent.living[child] = seconds;
  spent.ended = std::max(0.0, durableCpuSeconds(parent, true));
  return spent;
}

// What the children spent since `before`: a child that began meanwhile counts from none, and one
// that ended meanwhile (a client's backend) by what it spent after `before`.
double durableChildrenCpuSince(const DurableChildrenCpu& before, pid_t parent) {
  const auto now = durableChildrenCpu(parent);
  double spent = now.ended - before.ended;
  for (const auto& [child, seconds] : now.living) {
    const auto was = before.living.find(child);
    spent += seconds - (was == before.living.end() ? 0 : was->second);
  }
  for (const auto& [child, seconds] : before.living)
    if (!now.living.contains(child)) spent -= seconds;
  return spent;
}

// Each child's time on a core and time waiting for one, runnable, so far (the first two fields of
// its schedstat, in nanoseconds), by its pid.
std::map<pid_t, std::pair<long, long>> durableChildrenSchedule(pid_t parent) {
  std::map<pid_t, std::pair<long, long>> schedule;
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  for (pid_t child; children >> child;) {
    std::ifstream stat("/proc/" + std::to_string(child) + "/schedstat");
    long onCore = 0, waiting = 0;
    if (stat >> onCore >> waiting) schedule[child] = {onCore, waiting};
  }
  return schedule;
}

// Of the children alive before and after, the one that ran the longest since `before`: its time
// on a core and its time waiting for one, each a share of `seconds`.
std::pair<double, double> durableBusiestChildSince(const std::map<pid_t, std::pair<long, long>>& before, pid_t parent,
                                                   double seconds) {
  std::pair<long, long> busiest{-1, -1};
  for (const auto& [child, now] : durableChildrenSchedule(parent)) {
    const auto was = before.find(child);
    if (was == before.end()) continue;
    const std::pair<long, long> spent{now.first - was->second.first, now.second - was->second.second};
    if (spent.first > busiest.first) busiest = spent;
  }
  if (busiest.first < 0) return {-1, -1};
  return {double(busiest.first) / 1e9 / seconds, double(busiest.second) / 1e9 / seconds};
}

// The times each thread of the process has left a core so far, asleep or preempted, by its id.
std::map<pid_t, long> durableThreadSwitches(pid_t pid) {
  std::map<pid_t, long> switches;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (std::filesystem::directory_iterator task(tasks, error), end; !error && task != end; task.increment(error)) {
    std::ifstream status(task->path() / "status");
    long total = 0;
    for (std::string line; std::getline(status, line);) {
      for (const std::string_view name : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"})
        if (line.starts_with(name)) total += std::atol(line.c_str() + name.size());
    }
    switches[std::atoi(task->path().filename().c_str())] = total;
  }
  return switches;
}

// The switches since `before` of the threads alive now: one that began meanwhile counts from none,
// one that ended meanwhile is not counted.
long durableThreadSwitchesSince(const std::map<pid_t, long>& before, pid_t pid) {
  long spent = 0;
  for (const auto& [thread, switches] : durableThreadSwitches(pid)) {
    const auto was = before.find(thread);
    spent += switches - (was == before.end() ? 0 : was->second);
  }
  return spent;
}

DurableSpent durableSpent(pid_t pid) {
  DurableSpent spent;
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string name; io >> name;) {
    long count = 0;
    if (!(io >> count)) break;
    if (name == "write_bytes:") spent.bytesWritten = count;
  }
  spent.serviceCpuSeconds = durableCpuSeconds(pid);
  rusage own{};
  ::getrusage(RUSAGE_SELF, &own);
  spent.clientCpuSeconds =
      double(own.ru_utime.tv_sec + own.ru_stime.tv_sec) + double(own.ru_utime.tv_usec + own.ru_stime.tv_usec) / 1e6;
  return spent;
}

// The program's objects a second with this many clients, each on its own account; with the pid of
// the PostgreSQL server it keeps its rows in, what the server spent too.
DurableStretch durableRate(const std::function<std::shared_ptr<HttpsServiceClient>()>& client, pid_t program,
                           const std::vector<std::string>& tokens, int clients, pid_t server = -1) {
  std::vector<std::shared_ptr<HttpsServiceClient>> connected;
  for (int n = 0; n < clients; ++n) connected.push_back(client());
  std::barrier together(clients + 1);
  std::atomic<long> total = 0;
  std::atomic<bool> failed = false;
  const auto seconds =
      std::chrono::duration_cast<DurableClock::duration>(std::chrono::duration<double>(durableSeconds()));
  DurableClock::time_point began;
  std::vector<std::thread> threads;
  for (int n = 0; n < clients; ++n)
    threads.emplace_back([&, n] {
      together.arrive_and_wait();
      const long written = durableClientWrites(*connected[n], tokens[n], began + seconds, n);
      if (written < 0) failed = true;
      total += written;
    });
  const auto before = durableSpent(program);
  const auto switchesBefore = program > 0 ? durableThreadSwitches(program) : std::map<pid_t, long>();
  const auto serverBefore = server > 0 ? durableChildrenCpu(server) : DurableChildrenCpu();
  const auto scheduleBefore = server > 0 ? durableChildrenSchedule(server) : std::map<pid_t, std::pair<long, long>>();
  began = DurableClock::now();
  together.arrive_and_wait();
  for (auto& thread : threads) thread.join();
  const double elapsed = std::chrono::duration<double>(DurableClock::now() - began).count();
  const auto after = durableSpent(program);
  const long switches = program > 0 ? durableThreadSwitchesSince(switchesBefore, program) : -1;
  const double serverSpent = server > 0 ? durableChildrenCpuSince(serverBefore, server) : -1;
  const auto busiest = server > 0 ? durableBusiestChildSince(scheduleBefore, server, elapsed) : std::pair(-1.0, -1.0);
  if (failed) return {};
  DurableStretch stretch{double(total) / elapsed, total.load()};
  if (stretch.objects == 0) return stretch;
  const double objects = double(stretch.objects);
  if (before.bytesWritten >= 0 && after.bytesWritten >= 0)
    stretch.diskBytesPerObject = double(after.bytesWritten - before.bytesWritten) / objects;
  if (before.serviceCpuSeconds >= 0 && after.serviceCpuSeconds >= 0)
    stretch.serviceCpuMicrosPerObject = (after.serviceCpuSeconds - before.serviceCpuSeconds) * 1e6 / objects;
  stretch.clientCpuMicrosPerObject = (after.clientCpuSeconds - before.clientCpuSeconds) * 1e6 / objects;
  if (serverSpent >= 0) stretch.serverCpuMicrosPerObject = serverSpent * 1e6 / objects;
  std::tie(stretch.busiestBackendOnCore, stretch.busiestBackendWaitingForCore) = busiest;
  if (switches >= 0) stretch.serviceSwitchesPerObject = double(switches) / objects;
  return stretch;
}

DurableStretch durableServiceRate(const DurableProgram& program, const std::vector<std::string>& tokens, int clients,
                                  pid_t server = -1) {
  return durableRate([&] { return program.client(); }, program.pid(), tokens, clients, server);
}

// The command's standard output, or empty when it did not run.
std::string durableOutputOf(const std::vector<std::string>& arguments) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return {};
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(ends[1], STDOUT_FILENO);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(ends[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t count; (count = ::read(ends[0], buffer, sizeof buffer)) > 0;)
    said.append(buffer, static_cast<std::size_t>(count));
  ::close(ends[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : std::string();
}

// The whole seconds pgbench runs for, the stretch's rounded.
int durablePgbenchSeconds() { return std::max(1, static_cast<int>(durableSeconds() + 0.5)); }

// What pgbench said of a run of a script: its runs a second and the runs it finished, -1 when it
// did not run.
struct DurablePgbenchRun {
  double perSecond = -1;
  long runs = -1;
};

// pgbench running a script from each of `clients` connections (and as many threads), in the
// protocol given, each connection's variables first set as `defined` says ("name=value").
DurablePgbenchRun durablePgbenchRun(const bench::PrivatePostgres& server, const fs::path& script, int clients,
                                    const std::string& protocol, const std::vector<std::string>& defined = {}) {
  std::vector<std::string> arguments = {std::string(bench::PrivatePostgres::programs) + "/pgbench",
                                        "-n",
                                        "-h",
                                        server.socketFolder(),
                                        "-p",
                                        std::to_string(bench::PrivatePostgres::port),
                                        "-U",
                                        "tallowmere",
                                        "-M",
                                        protocol,
                                        "-c",
                                        std::to_string(clients),
                                        "-j",
                                        std::to_string(clients),
                                        "-T",
                                        std::to_string(durablePgbenchSeconds()),
                                        "-f",
                                        script.string()};
  for (const auto& definition : defined) arguments.insert(arguments.end(), {"-D", definition});
  arguments.push_back("tallowmere");
  const auto said = durableOutputOf(arguments);
  const auto rate = said.find("tps = ");
  const std::string processed = "number of transactions actually processed: ";
  const auto runs = said.find(processed);
  if (rate == std::string::npos || runs == std::string::npos) return {};
  return {std::atof(said.c_str() + rate + 6), std::atol(said.c_str() + runs + processed.size())};
}

// Its runs a second.
double durablePgbenchRate(const bench::PrivatePostgres& server, const fs::path& script, int clients,
                          const std::string& protocol) {
  return durablePgbenchRun(server, script, clients, protocol).perSecond;
}

// python3's sqlite3 writing one 4 KiB row a transaction from each of `clients` processes, for the
// seconds given, started together; it prints the rows a second of them all.
constexpr const char* durableSqliteAnchor = R"(
import os, sqlite3, sys, time
path, clients, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
setup = sqlite3.connect(path)
setup.execute('PRAGMA journal_mode=WAL')
setup.execute('CREATE TABLE IF NOT EXISTS anchor (id INTEGER PRIMARY KEY, body BLOB NOT NULL)')
setup.commit()
setup.close()
start = time.time() + 0.5
pipes = []
for n in range(clients):
    read, write = os.pipe()
    if os.fork() == 0:
        os.close(read)
        db = sqlite3.connect(path, timeout=60, isolation_level=None)
        db.execute('PRAGMA synchronous=FULL')
        body = bytearray(os.urandom(4096))
        time.sleep(max(0, start - time.time()))
        rows = 0
        while time.time() < start + seconds:
            body[0:8] = rows.to_bytes(8, 'little')
            db.execute('BEGIN IMMEDIATE')
            db.execute('INSERT INTO anchor (body) VALUES (?)', (bytes(body),))
            db.execute('COMMIT')
            rows += 1
        os.write(write, str(rows).encode())
        os._exit(0)
    os.close(write)
    pipes.append(read)
total = sum(int(os.read(p, 64) or b'0') for p in pipes)
for _ in pipes: os.wait()
print(total / seconds)
)";

double durableSqliteAnchorRate(const fs::path& file, int clients) {
  const auto said = durableOutputOf(
      {"python3", "-c", durableSqliteAnchor, file.string(), std::to_string(clients), std::to_string(durableSeconds())});
  return said.empty() ? -1 : std::atof(said.c_str());
}

// pgbench inserting one 4 KiB row a transaction (kept out of line and uncompressed, as a body of
// random bytes is) from each of `clients` connections: its transactions a second.
double durablePostgresAnchorRate(const bench::PrivatePostgres& server, const fs::path& folder, int clients) {
  auto admin = service::PostgresConnection::open(server.connection(), "bench");
  if (!admin ||
      !(*admin)->run("CREATE TABLE IF NOT EXISTS anchor_rows (id bigserial PRIMARY KEY, body bytea NOT NULL)") ||
      !(*admin)->run("ALTER TABLE anchor_rows ALTER COLUMN body SET STORAGE EXTERNAL"))
    return -1;
  std::string hex;
  for (std::size_t i = 0; i < durableObjectSize; ++i) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned>((i * 131 + 17) & 0xff));
    hex += pair;
  }
  const auto script = folder / "insert.sql";
  std::ofstream(script) << "INSERT INTO anchor_rows (body) VALUES ('\\x" << hex << "'::bytea);\n";
  return durablePgbenchRate(server, script, clients, "simple");
}

// The bound that does the same work as the program's store: for each object the very statements the
// store sends for it (start, storage write, commit), in as many transactions as it commits for one
// object written alone, with rows and a body of the same sizes, and only the commit's waiting for the
// disk; as many clients, no group of several objects' changes in one transaction (as the program
// commits with one client; with more it may group them) and none of the program's work beside:
// no TLS, no rules, no requests, no copies of state. What a store could reach at best on this
// database with these rows. The rows as a run of the program showed them (the server's
// log_statement=all, the SQLite store's own statements): a key either the object's own or its
// client's (an account's last revision), and rows removed by the key they were written with.
struct DurableRowShape {
  std::string table;
  std::size_t keySize = 0;
  std::size_t valueSize = 0;
  bool perClient = false;
};

struct DurableCommitShape {
  std::vector<DurableRowShape> written;
  std::vector<DurableRowShape> removed;
  bool body = false;            // the object's 4 KiB body, written in the same transaction
  bool mayWaitForFlush = true;  // answered before the disk has it (`changeMayWaitForFlush`)
};

const std::vector<DurableCommitShape>& durableObjectCommits() {
  static const std::vector<DurableCommitShape> commits = {
      // The upload's start: its pending upload.
      {{{"pendingUploads", 36, 464}}, {}, false, true},
      // The storage write: the body and the row naming it.
      {{{"staged", 44, 87}}, {}, true, true},
      // The commit: the object, the account's revision and the upload's answer; what was pending goes.
      {{{"objects", 84, 614}, {"lastRevision", 36, 2, true}, {"committedUploads", 36, 98}},
       {{"pendingUploads", 36}, {"staged", 44}},
       false,
       false},
  };
  return commits;
}

// The shapes as python reads them: one commit a line, "body flush" then each row "w|r table key value
// perClient".
std::string durableCommitsText() {
  std::string text;
  for (const auto& commit : durableObjectCommits()) {
    text += std::to_string(commit.body) + " " + std::to_string(!commit.mayWaitForFlush);
    const auto rows = [&](const std::vector<DurableRowShape>& shapes, const char* kind) {
      for (const auto& row : shapes)
        text += std::string(" ") + kind + ":" + row.table + ":" + std::to_string(row.keySize) + ":" +
                std::to_string(row.valueSize) + ":" + std::to_string(row.perClient);
    };
    rows(commit.written, "w");
    rows(commit.removed, "r");
    text += "\n";
  }
  return text;
}

// python3's sqlite3 doing the SQLite store's work for each object from each of `clients`
// processes: its tables and statements (each kept prepared by the module, as the store keeps its
// own), commits at synchronous=NORMAL, and after a commit that may not wait the log synced as the
// store's flush syncs it (fdatasync of the -wal file); it prints the objects a second of them all.
// An object's own keys and its body's digest are random, as the program's are (UUIDs, SHA-256),
// so that its rows land all over their tables as the program's do: keys in order would land on
// the tables' last pages and write fewer pages of the log an object than the store writes.
constexpr const char* durableSqliteSameWork = R"py(
import os, sqlite3, sys, time
path, clients, seconds, shapes, bodies = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), sys.argv[4], sys.argv[5]
commits = []
for line in shapes.strip().split('\n'):
    words = line.split()
    rows = [w.split(':') for w in words[2:]]
    commits.append((words[0] == '1', words[1] == '1', [(r[0], r[1], int(r[2]), int(r[3]), r[4] == '1') for r in rows]))
setup = sqlite3.connect(path)
setup.execute('PRAGMA journal_mode=WAL')
setup.execute('CREATE TABLE IF NOT EXISTS rows (tbl TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, '
              'PRIMARY KEY (tbl, key)) WITHOUT ROWID')
setup.execute(bodies)
setup.commit()
start = time.time() + 0.5
def write(n, start):
    db = sqlite3.connect(path, timeout=60, isolation_level=None)
    db.execute('PRAGMA synchronous=NORMAL')
    log = os.open(path + '-wal', os.O_RDONLY)
    body = bytearray(os.urandom(4096))
    time.sleep(max(0, start - time.time()))
    objects = 0
    while time.time() < start + seconds:
        own = os.urandom(64).hex()
        body[0:8] = objects.to_bytes(8, 'little')
        for withBody, flush, rows in commits:
            db.execute('BEGIN IMMEDIATE')
            if withBody:
                db.execute('INSERT OR IGNORE INTO bodies (digest, size, bytes) VALUES (?, ?, ?)',
                           (os.urandom(32).hex(), len(body), bytes(body)))
            for kind, table, keySize, valueSize, perClient in rows:
                key = str(n).rjust(keySize, '0') if perClient else own[:keySize]
                if kind == 'w':
                    db.execute('INSERT OR REPLACE INTO rows (tbl, key, value) VALUES (?, ?, ?)',
                               (table, key, 'v' * valueSize))
                else:
                    db.execute('DELETE FROM rows WHERE tbl = ? AND key = ?', (table, key))
            db.execute('COMMIT')
            if flush:
                os.fdatasync(log)
        objects += 1
    return objects
pipes = []
for n in range(clients):
    read, written = os.pipe()
    if os.fork() == 0:
        try:
            os.close(read)
            os.write(written, str(write(n, start)).encode())
            os._exit(0)
        finally:
            os._exit(1)
    os.close(written)
    pipes.append(read)
total = sum(int(os.read(p, 64) or b'0') for p in pipes)
for _ in pipes:
    if os.wait()[1] != 0: sys.exit(1)
left = setup.execute("SELECT count(*) FROM rows WHERE tbl IN ('pendingUploads', 'staged')").fetchone()[0]
setup.close()
if left != 0: sys.exit(1)
print(total / seconds)
)py";

double durableSqliteSameWorkRate(const fs::path& file, int clients) {
  const auto said =
      durableOutputOf({"python3", "-c", durableSqliteSameWork, file.string(), std::to_string(clients),
                       std::to_string(durableSeconds()), durableCommitsText(), service::InlineBodies::table});
  return said.empty() ? -1 : std::atof(said.c_str());
}

// A bytea literal of those bytes.
std::string durableByteaLiteral(std::string_view bytes) {
  std::string literal = "'\\x";
  for (const char c : bytes) {
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", static_cast<unsigned char>(c));
    literal += pair;
  }
  return literal + "'::bytea";
}

// The key of a row of the shape: the object's number (or its client's) in as many bytes, each
// given by the pgbench variable named.
std::string durablePostgresKey(const DurableRowShape& row, const std::string& object = "object",
                               const std::string& client = "client_id") {
  return "convert_to(lpad(:" + (row.perClient ? client : object) + "::text, " + std::to_string(row.keySize) +
         ", '0'), 'UTF8')";
}

// Each array of a statement of the store's, one element a row, made by `element`.
template <typename Rows, typename Element>
std::string durablePostgresArray(const Rows& rows, Element element) {
  std::string array = "ARRAY[";
  for (std::size_t i = 0; i < rows.size(); ++i) array += (i ? ", " : "") + element(rows[i]);
  return array + "]::bytea[]";
}

// The store's statements of a transaction (PostgresServiceStore.cpp), on tables of the same
// definitions as its own: a body named by the object's number (the pgbench variable named) and
// starting with it, so that every object's is its own.
std::string durablePostgresBodyStatement(const std::string& object) {
  const std::string pattern(durableObjectSize, 'b');
  return "INSERT INTO same_work_bodies (digest, bytes) VALUES (lpad(:" + object + "::text, 64, '0'), overlay(" +
         durableByteaLiteral(pattern) + " placing int8send(:" + object +
         ") from 1)) ON CONFLICT (digest) DO NOTHING RETURNING digest;\n";
}

// The rows of a transaction written in one statement, given as arrays of their tables, keys and values.
std::string durablePostgresWriteStatement(const std::string& tables, const std::string& keys,
                                          const std::string& values) {
  return "INSERT INTO same_work_rows (tbl, key, value) SELECT * FROM unnest(" + tables + ", " + keys + ", " + values +
         ") ON CONFLICT (tbl, key) DO UPDATE SET value = EXCLUDED.value;\n";
}

// The rows a transaction removes, in one statement after the removal's one plan of key lookups, as
// the store makes it.
std::string durablePostgresRemoveStatements(const std::string& tables, const std::string& keys) {
  return "SELECT set_config('plan_cache_mode', 'force_generic_plan', true), set_config('enable_seqscan', 'off', "
         "true), set_config('enable_hashjoin', 'off', true), set_config('enable_mergejoin', 'off', true);\n"
         "DELETE FROM same_work_rows USING unnest(" +
         tables + ", " + keys +
         ") AS gone (tbl, key) WHERE same_work_rows.tbl = gone.tbl AND same_work_rows.key = gone.key;\n";
}

// A row's table, and a value of its size, as literals.
std::string durablePostgresTable(const DurableRowShape& row) { return durableByteaLiteral(row.table); }
std::string durablePostgresValue(const DurableRowShape& row) {
  return durableByteaLiteral(std::string(row.valueSize, 'v'));
}

// The PostgreSQL store's statements for one object on tables of the same definitions as its own,
// each transaction sent at once and answered at once as the store sends it (pgbench's pipeline, its
// statements prepared as the store's rows and body are): a pgbench script whose every run is one
// object.
std::string durablePostgresSameWorkScript() {
  std::string script = "\\set object random(1, 1000000000000000000)\n";
  const auto key = [](const DurableRowShape& row) { return durablePostgresKey(row); };
  for (const auto& commit : durableObjectCommits()) {
    script += "\\startpipeline\nBEGIN;\n";
    if (commit.body) script += durablePostgresBodyStatement("object");
    if (commit.mayWaitForFlush) script += "SET LOCAL synchronous_commit = off;\n";
    if (!commit.written.empty())
      script += durablePostgresWriteStatement(durablePostgresArray(commit.written, durablePostgresTable),
                                              durablePostgresArray(commit.written, key),
                                              durablePostgresArray(commit.written, durablePostgresValue));
    if (!commit.removed.empty())
      script += durablePostgresRemoveStatements(durablePostgresArray(commit.removed, durablePostgresTable),
                                                durablePostgresArray(commit.removed, key));
    script += "COMMIT;\n\\endpipeline\n";
  }
  return script;
}

// The tables of rows an object's commits remove (its pending rows), as a list of SQL literals.
std::string durablePostgresPendingTables() {
  std::set<std::string> tables;
  for (const auto& commit : durableObjectCommits())
    for (const auto& row : commit.removed) tables.insert(durableByteaLiteral(row.table));
  std::string list;
  for (const auto& table : tables) list += (list.empty() ? "" : ", ") + table;
  return list;
}

// The pending rows there are and the objects: how many rows of each the same work left.
std::pair<long, long> durablePostgresRowsLeft(service::PostgresConnection& admin) {
  const auto counting = "SELECT (SELECT count(*) FROM same_work_rows WHERE tbl IN (" + durablePostgresPendingTables() +
                        "))::text, (SELECT count(*) FROM same_work_rows WHERE tbl = " + durableByteaLiteral("objects") +
                        ")::text";
  auto left = admin.run(counting.c_str());
  if (!left || left->count() != 1) return {-1, -1};
  return {std::atol(std::string(left->at(0, 0)).c_str()), std::atol(std::string(left->at(0, 1)).c_str())};
}

// A session of the benchmark's own on the server, once the same work's tables are there (made like
// the store's own).
std::unique_ptr<service::PostgresConnection> durablePostgresSameWorkTables(const bench::PrivatePostgres& server) {
  auto admin = service::PostgresConnection::open(server.connection(), "bench");
  if (!admin || !(*admin)->run("CREATE TABLE IF NOT EXISTS same_work_rows (LIKE service_rows INCLUDING ALL)") ||
      !(*admin)->run("CREATE TABLE IF NOT EXISTS same_work_bodies (LIKE service_bodies INCLUDING ALL)"))
    return nullptr;
  return std::move(*admin);
}

double durablePostgresSameWorkRate(const bench::PrivatePostgres& server, const fs::path& folder, int clients) {
  const auto admin = durablePostgresSameWorkTables(server);
  if (!admin) return -1;
  const auto script = folder / "same-work.sql";
  std::ofstream(script) << durablePostgresSameWorkScript();
  const double rate = durablePgbenchRate(server, script, clients, "prepared");
  // Every object's pending rows went with its commit (a client stopped at the deadline may leave
  // its last object's), and its object is there.
  const auto [pending, objects] = durablePostgresRowsLeft(*admin);
  if (pending < 0 || pending > 2 * clients || objects <= 0) return -1;
  return rate;
}

// A way the program's commits may group its clients' requests: as many committing sessions at
// once, each transaction one group of so many requests of different clients; named in the
// counters of the same work done so (sameWork<name>…).
struct DurableGrouping {
  int sessions = 1;
  int requests = 1;
  const char* name = "";
};

// One chain of groups of three, and the groupings of 8 clients' requests in flight between 8
// sessions of one request each (the same work itself) and one session of all 8.
constexpr DurableGrouping durableGroupings[] = {
    {1, 3, "OneChain"}, {1, 8, "Groups1x8"}, {2, 4, "Groups2x4"}, {4, 2, "Groups4x2"}};

// The same work in groups, as the program commits the requests that arrive together: each
// transaction one group of `requests` requests of as many clients, each request its client's
// object at the stage it has reached (the group's rows written in one statement, each body in
// one, the rows its commits end removed in one; flushed when it holds a commit, answered unflushed
// as the store answers a change that may wait when it holds none), and as many pgbench clients
// as the grouping has sessions, each its own chain of groups. The clients of a session step through
// an object's start, storage write and commit one stage apart, so that a group of three holds one
// of each (the start of one object, the storage write of another, the commit of a third) and a
// group of one is one object's three transactions one after another, as the program commits one
// client's. A run of the script is three groups, in which each client writes one object whole; an
// object's number is a hash of its session, its client and the group it began in (pgbench's, its
// seed drawn anew at each start of pgbench), so that its rows land all over the tables as the
// program's UUIDs do. The pgbench variable `run` counts the session's runs (from 0, `-D run=0`).
std::string durablePostgresGroupedScript(DurableGrouping grouping) {
  const auto& commits = durableObjectCommits();
  const int stages = static_cast<int>(commits.size());
  struct Placed {
    DurableRowShape row;
    std::string object;
    std::string client;
  };
  const auto key = [](const Placed& placed) { return durablePostgresKey(placed.row, placed.object, placed.client); };
  const auto table = [](const Placed& placed) { return durablePostgresTable(placed.row); };
  const auto value = [](const Placed& placed) { return durablePostgresValue(placed.row); };
  std::string script = "\\set run :run + 1\n";
  for (int client = 0; client < grouping.requests; ++client)
    script += "\\set client" + std::to_string(client) + " :client_id * " + std::to_string(grouping.requests) + " + " +
              std::to_string(client) + "\n";
  for (int turn = 0; turn < stages; ++turn) {
    std::vector<Placed> written, removed;
    std::vector<std::string> bodies;
    bool flushed = false;
    for (int client = 0; client < grouping.requests; ++client) {
      const int stage = (turn + client) % stages;
      const std::string object = "object" + std::to_string(client);
      const int began = turn - stage;  // the group its object began in, past the run's first
      script += "\\set " + object + " hash(((" + std::to_string(stages) + " * :run " + (began < 0 ? "- " : "+ ") +
                std::to_string(std::abs(began)) + ") * " + std::to_string(grouping.requests) + " + " +
                std::to_string(client) + ") * " + std::to_string(grouping.sessions) + " + :client_id)\n";
      const auto& commit = commits[stage];
      const std::string own = "client" + std::to_string(client);
      for (const auto& row : commit.written) written.push_back({row, object, own});
      for (const auto& row : commit.removed) removed.push_back({row, object, own});
      if (commit.body) bodies.push_back(object);
      flushed = flushed || !commit.mayWaitForFlush;
    }
    script += "\\startpipeline\nBEGIN;\n";
    for (const auto& body : bodies) script += durablePostgresBodyStatement(body);
    if (!flushed) script += "SET LOCAL synchronous_commit = off;\n";
    if (!written.empty())
      script += durablePostgresWriteStatement(durablePostgresArray(written, table), durablePostgresArray(written, key),
                                              durablePostgresArray(written, value));
    if (!removed.empty())
      script +=
          durablePostgresRemoveStatements(durablePostgresArray(removed, table), durablePostgresArray(removed, key));
    script += "COMMIT;\n\\endpipeline\n";
  }
  return script;
}

// The pending rows a session of the grouping leaves after a whole run: each of its clients' object
// begun and not yet committed, with the rows of the stages it has been through.
long durableGroupedPendingLeft(DurableGrouping grouping) {
  const auto& commits = durableObjectCommits();
  const int stages = static_cast<int>(commits.size());
  std::set<std::string> pendingTables;
  for (const auto& commit : commits)
    for (const auto& row : commit.removed) pendingTables.insert(row.table);
  long left = 0;
  for (int client = 0; client < grouping.requests; ++client) {
    const int last = (stages - 1 + client) % stages;
    for (int stage = 0; stage <= last; ++stage) {
      for (const auto& row : commits[stage].written) left += pendingTables.contains(row.table);
      left -= static_cast<long>(commits[stage].removed.size());
    }
  }
  return left * grouping.sessions;
}

// What a grouping of the same work reached: objects a second and the server's CPU an object.
struct DurableGroupedRun {
  double perSecond = -1;
  double serverCpuMicrosPerObject = -1;
};

// Its run on the server; nothing (-1) when it did not run, or its rows are not those of its
// objects: each object committed there, and no pending rows left but those of the objects the
// sessions' last groups began.
DurableGroupedRun durablePostgresGroupedRate(const bench::PrivatePostgres& server, const fs::path& folder,
                                             DurableGrouping grouping) {
  const auto admin = durablePostgresSameWorkTables(server);
  const auto clearing = "DELETE FROM same_work_rows WHERE tbl IN (" + durablePostgresPendingTables() + ")";
  if (!admin || !admin->run(clearing.c_str())) return {};
  const long objectsBefore = durablePostgresRowsLeft(*admin).second;
  const auto script =
      folder / ("grouped-" + std::to_string(grouping.sessions) + "x" + std::to_string(grouping.requests) + ".sql");
  std::ofstream(script) << durablePostgresGroupedScript(grouping);
  const auto serverBefore = durableChildrenCpu(server.pid());
  const auto run = durablePgbenchRun(server, script, grouping.sessions, "prepared", {"run=0"});
  const double serverSpent = durableChildrenCpuSince(serverBefore, server.pid());
  const auto [pending, objects] = durablePostgresRowsLeft(*admin);
  const long committed = run.runs * grouping.requests;
  if (run.runs <= 0 || objectsBefore < 0 || pending != durableGroupedPendingLeft(grouping) ||
      objects - objectsBefore != committed)
    return {};
  return {run.perSecond * grouping.requests, serverSpent * 1e6 / double(committed)};
}

// The same program doing the same work with nothing it flushes costing anything: its SQLite store
// in a folder of memory (tmpfs, where a sync returns at once), the rest as on the disk.
struct DurableBound {
  DurableFolder root{"/dev/shm"};
  std::vector<std::string> tokens;
  std::unique_ptr<DurableProgram> program;

  DurableBound() {
    auto store = service::SQLiteServiceStore::open(root.path / "data");
    if (!store) return;
    tokens = durableSignUp(std::move(*store));
    program = std::make_unique<DurableProgram>(root.path / "data", "");
  }
  bool serving() const { return program && program->serving(); }
};

// A transport that keeps the first answer to each of the requests it carries, by method and path.
class DurableAnswersKept final : public ServiceTransport {
 public:
  explicit DurableAnswersKept(std::shared_ptr<ServiceTransport> carrying) : carrying_(std::move(carrying)) {}
  std::expected<ServiceAnswer, TransportFailure> perform(const ServiceRequest& request, std::stop_token stop) override {
    auto answer = carrying_->perform(request, stop);
    if (answer) {
      const std::lock_guard lock(mutex_);
      kept_.push_back({request.method, request.url, *answer});
    }
    return answer;
  }
  struct Kept {
    std::string method;
    std::string url;
    ServiceAnswer answer;
  };
  std::vector<Kept> kept() const {
    const std::lock_guard lock(mutex_);
    return kept_;
  }

 private:
  std::shared_ptr<ServiceTransport> carrying_;
  mutable std::mutex mutex_;
  std::vector<Kept> kept_;
};

// The bound of the requests themselves: a front of the same kind as the program's (libmicrohttpd,
// GnuTLS, its certificate and key) answering each of an object's three requests at once with the
// answer the program gave the first object written through it (its upload's start, the storage
// write of its body, its commit), the storage address in it pointed here. The clients, the front
// and its answers all run in this process on the same cores.
class DurableWireBound {
 public:
  DurableWireBound(const DurableProgram& program, const std::string& token) : data_(program.data()) {
    platform::CurlServiceTransport::Settings trusting;
    trusting.certificateAuthorities = data_ / "certificate.pem";
    auto keeping = std::make_shared<DurableAnswersKept>(std::make_shared<platform::CurlServiceTransport>(trusting));
    auto client = DurableProgram::clientAt(program.address(), data_, keeping);
    if (!durableWriteObject(*client, token, base::Bytes(durableObjectSize, 1))) return;
    const auto kept = keeping->kept();
    const auto certificate = base::files::readText(data_ / "certificate.pem");
    const auto key = base::files::readText(data_ / "key.pem");
    if (kept.size() != 3 || !certificate || !key) return;
    front_ = std::make_unique<platform::BoundedFront>([this](RulesHttpRequest request) { return answer(request); },
                                                      platform::BoundedFrontPlace{}, *certificate, *key);
    address_ = "https://127.0.0.1:" + std::to_string(front_->port()) + "/";
    for (const auto& [method, url, answer] : kept) answers_.push_back(pointedHere(answer, program.address()));
  }
  bool serving() const { return front_ != nullptr; }
  std::shared_ptr<HttpsServiceClient> client() const { return DurableProgram::clientAt(address_, data_); }

 private:
  RulesHttpAnswer pointedHere(const ServiceAnswer& answer, const std::string& programAddress) const {
    RulesHttpAnswer given;
    given.status = answer.status;
    if (auto type = answer.header("Content-Type")) given.contentType = std::string(*type);
    auto text = std::string(answer.body.begin(), answer.body.end());
    for (std::size_t at; (at = text.find(programAddress)) != std::string::npos;)
      text.replace(at, programAddress.size(), address_);
    given.body.assign(text.begin(), text.end());
    return given;
  }
  RulesHttpAnswer answer(const RulesHttpRequest& request) const {
    if (request.method == "PUT") return answers_[1];
    return request.path.ends_with("/commit") ? answers_[2] : answers_[0];
  }

  fs::path data_;
  std::string address_;
  std::vector<RulesHttpAnswer> answers_;  // the start's, the storage write's, the commit's
  std::unique_ptr<platform::BoundedFront> front_;
};

// A run of an anchor's or of the same work's (`rate`: its rows or objects a second) and, with the pid
// of the PostgreSQL server it writes to, what the server's processes spent a row or object.
struct DurableOutside {
  double perSecond = -1;
  double serverCpuMicrosPerUnit = -1;
};

template <typename Rate>
DurableOutside durableOutside(Rate rate, int clients, pid_t server) {
  const auto serverBefore = server > 0 ? durableChildrenCpu(server) : DurableChildrenCpu();
  DurableOutside run{rate(clients)};
  if (server > 0 && run.perSecond > 0)
    run.serverCpuMicrosPerUnit =
        durableChildrenCpuSince(serverBefore, server) * 1e6 / (run.perSecond * durablePgbenchSeconds());
  return run;
}

// The stretches of the program, of its bounds, of its anchor and of the same work, in turns, with the
// ratios and the goal.
template <typename Anchor, typename SameWork>
void durableMeasure(benchmark::State& state, const DurableProgram& program, const std::vector<std::string>& tokens,
                    Anchor anchor, SameWork sameWork, pid_t server = -1) {
  const DurableBound bound;
  if (!bound.serving()) return state.SkipWithError("the service program did not start on memory");
  const DurableWireBound wire(*bound.program, bound.tokens.front());
  if (!wire.serving()) return state.SkipWithError("the front of fixed answers did not start");
  for (auto _ : state) {
    bool met = true;
    for (const int clients : {1, durableMostClients}) {
      const auto stretch = durableServiceRate(program, tokens, clients, server);
      const auto boundStretch = durableServiceRate(*bound.program, bound.tokens, clients);
      const auto wireStretch = durableRate([&] { return wire.client(); }, -1, bound.tokens, clients);
      const double objects = stretch.perSecond;
      const double unflushed = boundStretch.perSecond;
      const auto anchorRun = durableOutside(anchor, clients, server);
      const auto sameWorkRun = durableOutside(sameWork, clients, server);
      const double rows = anchorRun.perSecond;
      if (objects < 0 || unflushed < 0 || wireStretch.perSecond < 0)
        return state.SkipWithError("a write through the service failed");
      if (rows <= 0) return state.SkipWithError("the anchor did not run");
      if (sameWorkRun.perSecond <= 0) return state.SkipWithError("the same work did not run");
      const auto named = std::to_string(clients);
      state.counters["objectsPerSecond" + named] = objects;
      state.counters["anchorRowsPerSecond" + named] = rows;
      state.counters["ratio" + named] = objects / rows;
      // What an object costs: the disk (the log, the checkpoints and any body file) and the CPU.
      state.counters["diskBytesPerObject" + named] = stretch.diskBytesPerObject;
      state.counters["serviceCpuMicrosPerObject" + named] = stretch.serviceCpuMicrosPerObject;
      state.counters["clientCpuMicrosPerObject" + named] = stretch.clientCpuMicrosPerObject;
      state.counters["serviceSwitchesPerObject" + named] = stretch.serviceSwitchesPerObject;
      if (server > 0) {
        state.counters["serverCpuMicrosPerObject" + named] = stretch.serverCpuMicrosPerObject;
        state.counters["busiestBackendOnCore" + named] = stretch.busiestBackendOnCore;
        state.counters["busiestBackendWaitingForCore" + named] = stretch.busiestBackendWaitingForCore;
      }
      // What the store could reach at best here: its statements and transactions for an object sent
      // with nothing else to do (durableObjectCommits), the share of it the program reaches, its own
      // ratio to the anchor and, on PostgreSQL, the server's CPU an object of it and a row of the anchor.
      state.counters["sameWorkObjectsPerSecond" + named] = sameWorkRun.perSecond;
      state.counters["ofSameWork" + named] = objects / sameWorkRun.perSecond;
      state.counters["sameWorkRatio" + named] = sameWorkRun.perSecond / rows;
      if (server > 0) {
        state.counters["sameWorkServerCpuMicrosPerObject" + named] = sameWorkRun.serverCpuMicrosPerUnit;
        state.counters["anchorServerCpuMicrosPerRow" + named] = anchorRun.serverCpuMicrosPerUnit;
      }
      // What bounds a write that is not the disk: the program on memory, its own ratio and its CPU.
      state.counters["boundObjectsPerSecond" + named] = unflushed;
      state.counters["boundRatio" + named] = unflushed / rows;
      state.counters["boundServiceCpuMicrosPerObject" + named] = boundStretch.serviceCpuMicrosPerObject;
      state.counters["boundClientCpuMicrosPerObject" + named] = boundStretch.clientCpuMicrosPerObject;
      // What bounds any service of these requests: the front of fixed answers, its ratio, the share
      // of it the program reaches, and the CPU of its clients and front together.
      state.counters["wireObjectsPerSecond" + named] = wireStretch.perSecond;
      state.counters["wireRatio" + named] = wireStretch.perSecond / rows;
      state.counters["ofWire" + named] = objects / wireStretch.perSecond;
      state.counters["wireCpuMicrosPerObject" + named] = wireStretch.clientCpuMicrosPerObject;
      if (clients == durableMostClients) met = objects / rows >= durableGoal;
    }
    char label[96];
    std::snprintf(label, sizeof label, "goal 8 clients >= %.1f of the anchor: %s", durableGoal, met ? "met" : "missed");
    state.SetLabel(label);
    state.counters["goalMet"] = met ? 1 : 0;
    state.SetIterationTime(1);
  }
}

void durableWritesOnSQLiteBesidePythonSqlite3(benchmark::State& state) {
  const DurableFolder root;
  auto store = service::SQLiteServiceStore::open(root.path / "data");
  if (!store) return state.SkipWithError("the store did not open");
  const auto tokens = durableSignUp(std::move(*store));
  const DurableProgram program(root.path / "data", "");
  if (!program.serving()) return state.SkipWithError("the service program did not start");
  durableMeasure(
      state, program, tokens,
      [&](int clients) { return durableSqliteAnchorRate(root.path / "anchor.sqlite", clients); },
      [&](int clients) { return durableSqliteSameWorkRate(root.path / "same-work.sqlite", clients); });
}
BENCHMARK(durableWritesOnSQLiteBesidePythonSqlite3)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void durableWritesOnPostgresBesidePgbench(benchmark::State& state) {
  const DurableFolder root;
  const bench::PrivatePostgres server;
  if (!server.ready()) return state.SkipWithError("the private PostgreSQL did not start");
  service::PostgresServiceStore::Settings settings;
  settings.connection = server.connection();
  auto store = service::PostgresServiceStore::open(settings);
  if (!store) return state.SkipWithError("the store did not open");
  const auto tokens = durableSignUp(std::move(*store));
  fs::create_directories(root.path / "data");
  fs::permissions(root.path / "data", fs::perms::owner_all);
  const DurableProgram program(root.path / "data", ", \"database\": \"" + server.connection() + "\"");
  if (!program.serving()) return state.SkipWithError("the service program did not start");
  state.counters["postgresFsync"] = server.fsyncOn() ? 1 : 0;
  durableMeasure(
      state, program, tokens, [&](int clients) { return durablePostgresAnchorRate(server, root.path, clients); },
      [&](int clients) { return durablePostgresSameWorkRate(server, root.path, clients); }, server.pid());
  // What bounds the store's statements in each grouping of durableGroupings: objects a second, the
  // share of the anchor and the server's CPU an object; the best of them and of the same work from
  // 8 sessions of one request each (sameWork…8), the sessions it had, and the share of it the
  // program reaches.
  const auto named = std::to_string(durableMostClients);
  const auto programRate = state.counters.find("objectsPerSecond" + named);
  if (programRate == state.counters.end()) return;
  const double programObjects = programRate->second;
  const double rows = state.counters["anchorRowsPerSecond" + named];
  double best = state.counters["sameWorkObjectsPerSecond" + named];
  int bestSessions = durableMostClients;
  for (const auto& grouping : durableGroupings) {
    const auto run = durablePostgresGroupedRate(server, root.path, grouping);
    if (run.perSecond <= 0) return state.SkipWithError("the same work in groups did not run");
    const std::string name = grouping.name;
    state.counters["sameWork" + name + "ObjectsPerSecond"] = run.perSecond;
    state.counters["sameWork" + name + "Ratio"] = run.perSecond / rows;
    state.counters["sameWork" + name + "ServerCpuMicrosPerObject"] = run.serverCpuMicrosPerObject;
    if (run.perSecond > best) {
      best = run.perSecond;
      bestSessions = grouping.sessions;
    }
  }
  state.counters["ofSameWorkOneChain" + named] = programObjects / state.counters["sameWorkOneChainObjectsPerSecond"];
  state.counters["sameWorkGroupedObjectsPerSecond" + named] = best;
  state.counters["sameWorkGroupedRatio" + named] = best / rows;
  state.counters["sameWorkGroupedSessions" + named] = bestSessions;
  state.counters["ofSameWorkGrouped" + named] = programObjects / best;
}
BENCHMARK(durableWritesOnPostgresBesidePgbench)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The commit of one object as the SQLite store writes it on its committing turn (its body of 4 KiB
// and its staged row's removal, the object's row under a random key, the account's revision, the
// commit's receipt, the pending upload's removal; rows of the sizes the program's have), with its
// log left unsynced as the store leaves it to its flush: through the file layer that gathers a
// commit's frames into one write (`GatheredLogWrites`, as the store opens it) and through SQLite's
// own, on two files of the same folder, in turns of 200 commits. Microseconds a commit, the log's
// frames and the write calls of each (from /proc/self/io).
struct DurableCommitTimes {
  double micros = 0;
  double writes = 0;
  double frames = 0;
  int commits = 0;
};

std::int64_t durableWriteCalls() {
  std::ifstream io("/proc/self/io");
  std::string name;
  std::int64_t count = 0;
  while (io >> name >> count)
    if (name == "syscw:") return count;
  return 0;
}

class DurableCommitFile {
 public:
  DurableCommitFile(const fs::path& file, bool gathered) {
    const auto name = gathered ? service::GatheredLogWrites::databaseName(file) : file.string();
    if (sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) return;
    sqlite3_wal_hook(
        db_,
        [](void* frames, sqlite3*, const char*, int pages) {
          *static_cast<int*>(frames) = pages;
          return SQLITE_OK;
        },
        &logFrames_);
    run("PRAGMA journal_mode=WAL");
    run("PRAGMA synchronous=NORMAL");
    run("CREATE TABLE IF NOT EXISTS rows (tbl TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL, PRIMARY KEY "
        "(tbl, key)) WITHOUT ROWID");
    run(service::InlineBodies::table);
    for (const char* sql :
         {"BEGIN IMMEDIATE", "COMMIT", "INSERT OR IGNORE INTO bodies (digest, size, bytes) VALUES (?, ?, ?)",
          "INSERT OR REPLACE INTO rows (tbl, key, value) VALUES (?, ?, ?)",
          "DELETE FROM rows WHERE tbl = ? AND key = ?"}) {
      sqlite3_stmt* statement = nullptr;
      sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
      statements_.push_back(statement);
    }
  }
  ~DurableCommitFile() {
    for (auto* statement : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }
  DurableCommitFile(const DurableCommitFile&) = delete;
  DurableCommitFile& operator=(const DurableCommitFile&) = delete;

  bool ready() const { return db_ && statements_.size() == 5 && statements_.back(); }

  // One object's commit, timed, the log folded back (untimed) once it holds 1,000 frames, and begun
  // anew over the same file by the commit after, as the store's is.
  bool commit(std::mt19937_64& random, DurableCommitTimes& times) {
    const auto key = [&] {
      char text[37];
      std::snprintf(text, sizeof text, "%016llx-%016llx", static_cast<unsigned long long>(random()),
                    static_cast<unsigned long long>(random()));
      return std::string(text);
    };
    std::vector<unsigned char> body(durableObjectSize);
    for (auto& byte : body) byte = static_cast<unsigned char>(random());
    const std::string digest = key() + key();
    const std::string object = key(), upload = key();
    const auto framesBefore = logFrames_;
    const auto writesBefore = durableWriteCalls();
    const auto began = DurableClock::now();
    bool done = step(0);
    sqlite3_stmt* put = statements_[2];
    sqlite3_bind_text(put, 1, digest.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int64(put, 2, static_cast<sqlite3_int64>(body.size()));
    sqlite3_bind_blob(put, 3, body.data(), static_cast<int>(body.size()), SQLITE_STATIC);
    done = done && step(2);
    done = done && write("objects", "account/" + object, std::string(700, 'o'));
    done = done && write("revisions", "account", std::string(60, 'r'));
    done = done && write("receipts", upload, std::string(220, 'c'));
    done = done && remove("staged", pendingStaged_) && remove("pendingUploads", pendingUpload_);
    done = done && step(1);
    const auto ended = DurableClock::now();
    times.micros += std::chrono::duration<double, std::micro>(ended - began).count();
    times.writes += static_cast<double>(durableWriteCalls() - writesBefore);
    times.frames += logFrames_ > framesBefore ? logFrames_ - framesBefore : logFrames_;
    ++times.commits;
    // The next object's rows pending, written as its start and storage write would have.
    pendingStaged_ = key();
    pendingUpload_ = key();
    done = done && step(0) && write("staged", pendingStaged_, std::string(300, 's')) &&
           write("pendingUploads", pendingUpload_, std::string(400, 'p')) && step(1);
    if (logFrames_ >= 1000) sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return done;
  }

 private:
  bool run(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  bool step(std::size_t which) {
    sqlite3_stmt* statement = statements_[which];
    const int stepped = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return stepped == SQLITE_DONE;
  }
  bool write(const std::string& table, const std::string& key, const std::string& value) {
    sqlite3_stmt* put = statements_[3];
    sqlite3_bind_text(put, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(put, 2, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(put, 3, value.c_str(), -1, SQLITE_TRANSIENT);
    return step(3);
  }
  bool remove(const std::string& table, const std::string& key) {
    sqlite3_stmt* gone = statements_[4];
    sqlite3_bind_text(gone, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(gone, 2, key.c_str(), -1, SQLITE_TRANSIENT);
    return step(4);
  }

  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;
  int logFrames_ = 0;
  std::string pendingStaged_ = "none", pendingUpload_ = "none";
};

void durableStoreCommitsGatheredAndAlone(benchmark::State& state) {
  const DurableFolder root;
  DurableCommitFile alone(root.path / "alone.sqlite", false);
  DurableCommitFile gathered(root.path / "gathered.sqlite", true);
  if (!alone.ready() || !gathered.ready()) return state.SkipWithError("the databases did not open");
  std::mt19937_64 random(7);
  constexpr int commitsATurn = 200;
  const int turns = std::max(1, static_cast<int>(durableSeconds() * 20));
  for (auto _ : state) {
    // Ten thousand objects first in each, so that the tables have the depth of a store in use.
    DurableCommitTimes unused;
    for (int i = 0; i < 10'000; ++i)
      if (!alone.commit(random, unused) || !gathered.commit(random, unused))
        return state.SkipWithError("a commit failed");
    DurableCommitTimes aloneTimes, gatheredTimes;
    for (int turn = 0; turn < turns; ++turn)
      for (const auto& [file, times] : {std::pair{&alone, &aloneTimes}, std::pair{&gathered, &gatheredTimes}})
        for (int i = 0; i < commitsATurn; ++i)
          if (!file->commit(random, *times)) return state.SkipWithError("a commit failed");
    for (const auto& [name, times] : {std::pair{"Alone", aloneTimes}, std::pair{"Gathered", gatheredTimes}}) {
      state.counters[std::string("commitMicros") + name] = times.micros / times.commits;
      state.counters[std::string("writesPerCommit") + name] = times.writes / times.commits;
      state.counters[std::string("framesPerCommit") + name] = times.frames / times.commits;
    }
    state.SetIterationTime(1);
  }
}
BENCHMARK(durableStoreCommitsGatheredAndAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
