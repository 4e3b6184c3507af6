#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Service/HttpsServiceClient.hpp"

namespace tallowmere::service::testing {

// The tallowmere-service program started on a data folder of the test's, on a port of its own:
// its lines read as it prints them (standard output and error), the real client (libcurl) pointed at it and trusting
// its certificate. Killed (SIGKILL) or stopped (SIGTERM) and started again on the same folder and port.
class ServiceProcess {
 public:
  explicit ServiceProcess(std::filesystem::path folder);
  ~ServiceProcess();
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  // Starts the program and waits until it serves; false (with the reason in `failure`) when it
  // ends or says nothing within a minute.
  bool start();
  // SIGKILL, and waits for the process to end.
  void kill();
  // SIGTERM, and waits for the process to end; its exit status.
  int stop();

  // Waits for the next line that begins with the text; the line, or empty after a minute.
  std::string lineStartingWith(const std::string& start);
  // The one-time code printed for the address.
  std::string codeFor(const std::string& email);

  // Signs the address up through the client with the secret, on the device: its session, or none.
  // The code is the one printed for the address, or the one `code` gives.
  std::optional<ServiceSession> signUp(const std::string& email, const base::Bytes& signInSecret,
                                       const ServiceDevice& device, const base::UUID& accountID,
                                       const std::function<std::string()>& code = nullptr);

  const std::string& address() const { return address_; }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  const std::filesystem::path& folder() const { return folder_; }
  HttpsServiceClient& client();
  // A client of its own (connections of its own) for one more thread that writes beside the others.
  std::unique_ptr<HttpsServiceClient> newClient() const;
  // Everything the program printed so far (to its end, once it was stopped or killed).
  const std::string& printed() const { return printed_; }
  std::string failure;
  // More members of service.json, as JSON text ("\"codes\": \"log\""), written with the port.
  std::string configMembers;
  // service.json is written private (0600), as the service writes it; off: readable by all (0644).
  bool configPrivate = true;
  // More arguments after "--data FOLDER", for the next start.
  std::vector<std::string> arguments;
  // How the program last ended: its exit status, or none when a signal ended it (or it runs).
  std::optional<int> exitStatus;
  // Told each line the program prints as it is read, while a start waits for it to serve too.
  std::function<void(const std::string&)> onLine;

 private:
  void choosePort();
  bool run();
  // Reads what the program still printed, until it closes its end; then closes ours.
  void drainOutput();

  std::filesystem::path folder_;
  int port_ = 0;
  std::string address_;
  pid_t pid_ = -1;
  int output_ = -1;
  std::string pending_;
  std::string printed_;
  std::unique_ptr<HttpsServiceClient> client_;
};

}  // namespace tallowmere::service::testing
