#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tallowmere::platform {

// Keeps the program to one running copy per person. On the session bus the first copy owns the
// name "app.tallowmere.Tallowmere" (asked for without queueing, so a second copy never waits in
// line for it) and serves two calls: Show, and Open with a link the desktop started a later copy
// with (a share page's "tallowmere:" link). A later copy calls one of them and ends, and the first
// brings itself forward or opens the link. Without a session bus the first copy holds an exclusive lock on a file in
// $XDG_RUNTIME_DIR; a later copy cannot ask it to show itself then, and just ends. Without either
// nothing can be told, and the program runs.
class SingleInstance {
 public:
  static constexpr const char* busName = "app.tallowmere.Tallowmere";
  static constexpr const char* objectPath = "/app/tallowmere/Tallowmere";
  static constexpr const char* interfaceName = "app.tallowmere.Tallowmere";
  // A second computer of a debug build (`DebugInstance`) puts its name into these two.
  static constexpr const char* lockFileName = "app.tallowmere.lock";

  enum class Claim {
    first,       // this is the one running copy
    handedOver,  // another copy runs and was asked to show itself
    another,     // another copy runs and could not be asked
  };

  // The longest link a later copy may hand over; a longer text is not taken.
  static constexpr std::size_t longestLink = 512;

  // Needs the Qt application object. `showRequested` runs on the Qt event loop whenever a later
  // copy asks to be shown, `linkOpened` with the text of each link a later copy hands over (the
  // receiver reads it as outside input). `link`: the link this copy was started with, handed to
  // the running copy in place of Show when there is one.
  static std::unique_ptr<SingleInstance> claim(std::function<void()> showRequested,
                                               std::function<void(const std::string&)> linkOpened = {},
                                               const std::optional<std::string>& link = std::nullopt);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Claim outcome() const { return outcome_; }

  // The lock file's path; none without $XDG_RUNTIME_DIR.
  static std::optional<std::filesystem::path> lockFile();

 private:
  struct Service;
  SingleInstance() = default;
  bool claimOnBus(std::function<void()>& showRequested, std::function<void(const std::string&)>& linkOpened,
                  const std::optional<std::string>& link);
  void claimByLock();

  Claim outcome_ = Claim::first;
  std::unique_ptr<Service> service_;
  int lock_ = -1;
};

}  // namespace tallowmere::platform
