#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace tallowmere {
class Notifier;
}  // namespace tallowmere

namespace tallowmere::app {

// Where a debug build's own service double sends its one-time codes: to the person, through the
// notifier once the shell has made it. A code sent before that (none can be: nobody has asked for
// one yet) shows on standard error alone. Called on the double's threads.
class ServiceCodeNotifier {
 public:
  void reach(std::shared_ptr<Notifier> notifier);
  void show(const std::string& code);

 private:
  std::mutex lock_;
  std::shared_ptr<Notifier> notifier_;
};

}  // namespace tallowmere::app
