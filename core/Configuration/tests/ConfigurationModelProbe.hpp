#pragma once

#include "core/Configuration/ConfigurationModel.hpp"

namespace tallowmere {

// What tests read of the configuration model that the program never asks for; the model names this
// class its friend, so that its public face is what the program uses.
class ConfigurationModelProbe {
 public:
  explicit ConfigurationModelProbe(const ConfigurationModel& model) : model_(model) {}
  // Whether the model was given a loader of the remote configuration.
  bool hasLoader() const { return model_.loader_.has_value(); }

 private:
  const ConfigurationModel& model_;
};

inline ConfigurationModelProbe probeOf(const ConfigurationModel& model) { return ConfigurationModelProbe(model); }

}  // namespace tallowmere
