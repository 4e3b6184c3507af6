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
// backends). Goal with 8 clients: at least half the anchor's.
// Beside them, the bound a write meets that is not the disk's: the same program with its SQLite store in
// a folder of memory (tmpfs), where every flush returns at once, written by as many clients. And the
// bound of the requests themselves (wire…): the same three requests an object through the same
// client, TLS and front, each answered at once with the answer the program gave the first of its
// kind, with neither the rules nor a store behind them: what no store or rules could go past.
//
// BENCH_DURABLE_SECONDS sets each measured stretch (3 s unless set).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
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
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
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
  double serviceSwitchesPerObject = -1;  // the times the program's threads left a core, each of them
};

// What the program and this process had spent so far.
struct DurableSpent {
  long bytesWritten = -1;         // the program's, to the disk (not the page cache's), or -1
  double serviceCpuSeconds = -1;  // the program's, every thread of it, or -1
  double clientCpuSeconds = 0;    // this process's: its clients'
};

// A process's CPU so far (utime and stime, the 14th and 15th fields of its stat, counted after the
// name's closing parenthesis), or -1.
double durableCpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto named = line.rfind(')');
  if (named == std::string::npos) return -1;
  std::istringstream fields(line.substr(named + 2));
  std::string field;
  for (int i = 3; i < 14 && fields >> field; ++i) {
  }
  long user = 0, system = 0;
  if (!(fields >> user >> system)) return -1;
  return double(user + system) / double(::sysconf(_SC_CLK_TCK));
}

// The CPU of every child of the process so far (a PostgreSQL server's backends and workers), each
// by its pid: a backend that ended meanwhile is not counted.
std::map<pid_t, double> durableChildrenCpu(pid_t parent) {
  std::map<pid_t, double> spent;
  std::ifstream children("/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children");
  for (pid_t child; children >> child;)
    if (const double seconds = durableCpuSeconds(child); seconds >= 0) spent[child] = seconds;
  return spent;
}

double durableChildrenCpuSince(const std::map<pid_t, double>& before, pid_t parent) {
  double spent = 0;
  for (const auto& [child, seconds] : durableChildrenCpu(parent)) {
    const auto was = before.find(child);
    spent += seconds - (was == before.end() ? 0 : was->second);
  }
  return spent;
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
  const auto serverBefore = server > 0 ? durableChildrenCpu(server) : std::map<pid_t, double>();
  began = DurableClock::now();
  together.arrive_and_wait();
  for (auto& thread : threads) thread.join();
  const double elapsed = std::chrono::duration<double>(DurableClock::now() - began).count();
  const auto after = durableSpent(program);
  const long switches = program > 0 ? durableThreadSwitchesSince(switchesBefore, program) : -1;
  const double serverSpent = server > 0 ? durableChildrenCpuSince(serverBefore, server) : -1;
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
  const auto seconds = std::to_string(std::max(1, static_cast<int>(durableSeconds() + 0.5)));
  const auto said = durableOutputOf({std::string(bench::PrivatePostgres::programs) + "/pgbench", "-n", "-h",
                                     server.socketFolder(), "-p", std::to_string(bench::PrivatePostgres::port), "-U",
                                     "tallowmere", "-c", std::to_string(clients), "-j", std::to_string(clients), "-T",
                                     seconds, "-f", script.string(), "tallowmere"});
  const auto at = said.find("tps = ");
  return at == std::string::npos ? -1 : std::atof(said.c_str() + at + 6);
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

// The stretches of the program, of its bound and of its anchor, in turns, with the ratios and the goal.
template <typename Anchor>
void durableMeasure(benchmark::State& state, const DurableProgram& program, const std::vector<std::string>& tokens,
                    Anchor anchor, pid_t server = -1) {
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
      const double rows = anchor(clients);
      if (objects < 0 || unflushed < 0 || wireStretch.perSecond < 0)
        return state.SkipWithError("a write through the service failed");
      if (rows <= 0) return state.SkipWithError("the anchor did not run");
      const auto named = std::to_string(clients);
      state.counters["objectsPerSecond" + named] = objects;
      state.counters["anchorRowsPerSecond" + named] = rows;
      state.counters["ratio" + named] = objects / rows;
      // What an object costs: the disk (the log, the checkpoints and any body file) and the CPU.
      state.counters["diskBytesPerObject" + named] = stretch.diskBytesPerObject;
      state.counters["serviceCpuMicrosPerObject" + named] = stretch.serviceCpuMicrosPerObject;
      state.counters["clientCpuMicrosPerObject" + named] = stretch.clientCpuMicrosPerObject;
      state.counters["serviceSwitchesPerObject" + named] = stretch.serviceSwitchesPerObject;
      if (server > 0) state.counters["serverCpuMicrosPerObject" + named] = stretch.serverCpuMicrosPerObject;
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
  durableMeasure(state, program, tokens,
                 [&](int clients) { return durableSqliteAnchorRate(root.path / "anchor.sqlite", clients); });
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
      server.pid());
}
BENCHMARK(durableWritesOnPostgresBesidePgbench)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
