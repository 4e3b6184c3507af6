#pragma once

#include <string>
#include <vector>

namespace tallowmere {

// A source of the names of people whose voices are already saved; attendee suggestions offer
// them after the earlier names.
class SavedVoices {
 public:
  virtual ~SavedVoices() = default;
  virtual std::vector<std::string> names() const = 0;
};

// The source without saved voices: the environment's default and the application's as launched.
class NoSavedVoices final : public SavedVoices {
 public:
  std::vector<std::string> names() const override { return {}; }
};

}  // namespace tallowmere
