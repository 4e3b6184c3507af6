#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tallowmere {

// An update that the remote configuration's minimum build asks for. `available`: an update at
// least that new is offered, or the update feed has not been read yet.
struct RequiredUpdate {
  std::int64_t minimumBuild = 0;
  std::string reason;
  bool available = false;

  // A minimum above 0 that the running build is below.
  static bool isRequired(std::int64_t build, std::int64_t minimum) { return minimum > 0 && build < minimum; }
  bool operator==(const RequiredUpdate&) const = default;
};

// What the application model asks of the software updates (the updates model). Without one the
// model holds `NoUpdates`, which knows of no newer build, so no update is ever required or waits
// for the program to be idle.
class UpdatesLink {
 public:
  virtual ~UpdatesLink() = default;
  // Notes an install since the last run and the running build.
  virtual void appDidLaunch() = 0;
  // The running build number.
  virtual std::int64_t build() const = 0;
  // The update a minimum build requires of the running one: none unless the minimum is above 0
  // and above the running build.
  virtual std::optional<RequiredUpdate> required(std::int64_t minimumBuild, const std::string& reason) const = 0;
  // The program became idle: an install that waited for it runs now.
  virtual void becameIdle() = 0;
};

class NoUpdates final : public UpdatesLink {
 public:
  void appDidLaunch() override {}
  std::int64_t build() const override { return 0; }
  std::optional<RequiredUpdate> required(std::int64_t, const std::string&) const override { return std::nullopt; }
  void becameIdle() override {}
};

}  // namespace tallowmere
