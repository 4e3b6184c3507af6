#pragma once

#include "core/Updates/UpdatesModel.hpp"

namespace tallowmere {

// What tests read of the updates model that the program never asks for; the model names this class
// its friend, so that its public face is what the program uses.
class UpdatesModelProbe {
 public:
  explicit UpdatesModelProbe(const UpdatesModel& model) : model_(model) {}
  // Whether the waiting update's archive is downloaded.
  bool waitingDownloaded() const { return model_.waitingDownloaded_; }
  // Where the last press of the update button came from.
  const auto& pressOrigin() const { return model_.pressOrigin_; }

 private:
  const UpdatesModel& model_;
};

inline UpdatesModelProbe probeOf(const UpdatesModel& model) { return UpdatesModelProbe(model); }

}  // namespace tallowmere
