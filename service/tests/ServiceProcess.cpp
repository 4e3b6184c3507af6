#include "service/tests/ServiceProcess.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <random>

#include "base/Files.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "testsupport/BuiltPrograms.hpp"

namespace tallowmere::service::testing {

namespace {

// Whether a loopback port can be listened on now.
bool serviceProcessPortIsFree(int port) {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(std::uint16_t(port));
  const bool free = ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  ::close(probe);
  return free;
}

// A loopback port no one listens on now (the system picks it).
// A port below the system's range of outgoing ports (32768 and up on Linux): a port taken from that
// range can be handed to any connection as its own end while the service is down between a kill and
// its restart, and the restart could not listen on it again.
int serviceProcessFreePort() {
  std::random_device seed;
  std::uniform_int_distribution<int> pick(20000, 32767);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int port = pick(seed);
    if (serviceProcessPortIsFree(port)) return port;
  }
  return 0;
}

}  // namespace

ServiceProcess::ServiceProcess(std::filesystem::path folder) : folder_(std::move(folder)) {
  std::filesystem::create_directories(folder_);
}

void ServiceProcess::choosePort() {
  port_ = serviceProcessFreePort();
  address_ = "https://127.0.0.1:" + std::to_string(port_) + "/";
  const std::string config = "{\"host\": \"127.0.0.1\", \"port\": " + std::to_string(port_) +
                             (configMembers.empty() ? "" : ", " + configMembers) + "}\n";
  const auto file = folder_ / "service.json";
  (void)base::files::writeAtomically(file, std::string_view(config));
  std::error_code ignored;
  std::filesystem::permissions(file, configPrivate ? std::filesystem::perms(0600) : std::filesystem::perms(0644),
                               ignored);
}

ServiceProcess::~ServiceProcess() {
  if (pid_ > 0) kill();
}

bool ServiceProcess::start() {
  if (port_ != 0) return run();
  // The port was free when it was chosen; a test running beside this one may take it first, and
  // then another is chosen. Later starts keep the port the addresses handed out name.
  for (int attempt = 0; attempt < 5; ++attempt) {
    choosePort();
    if (run()) return true;
    kill();
    // A program that refused its configuration refuses it on any port: another is tried only
    // when the port is taken now.
    if (serviceProcessPortIsFree(port_)) return false;
  }
  return false;
}

bool ServiceProcess::run() {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  const std::string data = folder_.string();
  std::vector<char*> argv{const_cast<char*>(TALLOWMERE_SERVICE_PROGRAM), const_cast<char*>("--data"),
                          const_cast<char*>(data.c_str())};
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::dup2(pipeEnds[1], STDERR_FILENO);
    // A test program that dies leaves no service behind.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(125);
    ::execv(TALLOWMERE_SERVICE_PROGRAM, argv.data());
    ::_exit(127);
  }
  ::close(pipeEnds[1]);
  output_ = pipeEnds[0];
  pending_.clear();
  // Connections to a process gone are dead; the next calls make their own.
  client_.reset();
  if (lineStartingWith("tallowmere-service serves at").empty()) {
    failure = "the service did not start";
    return false;
  }
  return true;
}

void ServiceProcess::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  exitStatus = WIFEXITED(status) ? std::optional(WEXITSTATUS(status)) : std::nullopt;
  pid_ = -1;
  drainOutput();
}

void ServiceProcess::drainOutput() {
  char buffer[4096];
  for (auto count = ::read(output_, buffer, sizeof(buffer)); count > 0; count = ::read(output_, buffer, sizeof(buffer)))
    printed_.append(buffer, static_cast<std::size_t>(count));
  ::close(output_);
  output_ = -1;
}

int ServiceProcess::stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  exitStatus = WIFEXITED(status) ? std::optional(WEXITSTATUS(status)) : std::nullopt;
  pid_ = -1;
  drainOutput();
  return exitStatus.value_or(-1);
}

std::string ServiceProcess::lineStartingWith(const std::string& start) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < until) {
    for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (onLine) onLine(line);
      if (line.starts_with(start)) return line;
    }
    pollfd waiting{output_, POLLIN, 0};
    if (::poll(&waiting, 1, 1000) <= 0) continue;
    char buffer[4096];
    const auto count = ::read(output_, buffer, sizeof(buffer));
    if (count <= 0) return {};  // the program ended
    pending_.append(buffer, static_cast<std::size_t>(count));
    printed_.append(buffer, static_cast<std::size_t>(count));
  }
  return {};
}

std::string ServiceProcess::codeFor(const std::string& email) {
  const std::string line = lineStartingWith("code for " + email + " ");
  const auto colon = line.rfind(": ");
  return colon == std::string::npos ? std::string() : line.substr(colon + 2);
}

std::optional<ServiceSession> ServiceProcess::signUp(const std::string& email, const base::Bytes& signInSecret,
                                                     const ServiceDevice& device, const base::UUID& accountID,
                                                     const std::function<std::string()>& code) {
  const auto copy = [](const std::string& name) {
    return KeyCopy{base::bytesOf(name), base::bytesOf("nonce " + name), KDFParameters::standard(),
                   base::bytesOf("salt " + name)};
  };
  auto challenge = client().account().signUpStart(email);
  if (!challenge) return std::nullopt;
  SignUpRequest request;
  request.challengeID = *challenge;
  request.code = code ? code() : codeFor(email);
  request.accountID = accountID;
  request.passwordSalt = base::bytesOf("sixteen byte salt");
  request.kdf = KDFParameters::standard();
  request.signInSecret = signInSecret;
  request.passwordCopy = copy("password copy");
  request.recoveryCopy = copy("recovery copy");
  request.recoverySecret = base::bytesOf("recovery secret");
  request.publicKey = base::bytesOf("public key");
  request.privateKeyCopy = SealedBytes{base::bytesOf("private"), base::bytesOf("nonce")};
  request.device = device;
  auto session = client().account().signUpComplete(request);
  return session ? std::optional(*session) : std::nullopt;
}

HttpsServiceClient& ServiceProcess::client() {
  if (!client_) client_ = newClient();
  return *client_;
}

std::unique_ptr<HttpsServiceClient> ServiceProcess::newClient() const {
  platform::CurlServiceTransport::Settings settings;
  settings.certificateAuthorities = folder_ / "certificate.pem";
  return std::make_unique<HttpsServiceClient>(*ServiceEnvironment::configured(address_), "1.0", "1",
                                              std::make_shared<platform::CurlServiceTransport>(settings));
}

}  // namespace tallowmere::service::testing
