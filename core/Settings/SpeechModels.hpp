#pragma once

#include <cstdint>
#include <variant>

namespace tallowmere {

// The state of the on-device speech models; sizes in bytes.
struct SpeechModelsNotDownloaded {
  std::int64_t size = 0;
  bool operator==(const SpeechModelsNotDownloaded&) const = default;
};
struct SpeechModelsDownloading {
  std::int64_t received = 0;
  std::int64_t size = 0;
  bool operator==(const SpeechModelsDownloading&) const = default;
};
struct SpeechModelsReady {
  std::int64_t size = 0;
  bool operator==(const SpeechModelsReady&) const = default;
};
using SpeechModelsState = std::variant<SpeechModelsNotDownloaded, SpeechModelsDownloading, SpeechModelsReady>;

class SpeechModels {
 public:
  virtual ~SpeechModels() = default;
  virtual SpeechModelsState state() const = 0;
};

// On-device models are not part of the application yet: they always read as not downloaded.
class SpeechModelsNotBuilt final : public SpeechModels {
 public:
  static constexpr std::int64_t placeholderSize = 1'200'000'000;
  SpeechModelsState state() const override { return SpeechModelsNotDownloaded{placeholderSize}; }
};

}  // namespace tallowmere
