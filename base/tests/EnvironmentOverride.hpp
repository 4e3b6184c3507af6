#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace tallowmere::testsupport {

// Sets environment variables for a while and puts the old values back, so that tests sharing
// the process (the sound server's, for one) still find their own.
class EnvironmentOverride {
 public:
  void set(const char* name, const char* value) {
    if (!saved_.contains(name)) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~EnvironmentOverride() {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace tallowmere::testsupport
