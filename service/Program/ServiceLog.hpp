#pragma once

#include <memory>
#include <string>

namespace marlowgate {
class SystemLog;
}

namespace tallowmere::service {

// Where the service says what it does: each line to standard output (the terminal of the person
// running it) and, where a systemd journal is present, to the journal too, as the program logs
// (subsystem "app.tallowmere.service"). A one-time code goes to standard output only, so that no
// journal keeps it. No line carries a secret, token or body.
class ServiceLog {
 public:
  ServiceLog();
  ~ServiceLog();
  ServiceLog(const ServiceLog&) = delete;
  ServiceLog& operator=(const ServiceLog&) = delete;

  void say(const std::string& line);
  void sayFault(const std::string& line);
  void sayCode(const std::string& line);

 private:
  std::shared_ptr<marlowgate::SystemLog> journal_;
};

}  // namespace tallowmere::service
