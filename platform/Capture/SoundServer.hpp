#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere::platform {

// What the sound server says about one input (source) or output (sink) device.
struct AudioDeviceFacts {
  std::string name;  // the server's lasting name of the device
  std::uint32_t index = 0;
  std::map<std::string, std::string> properties;  // "device.bus", "device.form_factor", "device.class"…
  std::string activePortName;                     // empty when the device has no ports
  std::string activePortType;                     // "headphones", "headset", "speaker", "mic", "hdmi", … or empty
  double sampleRate = 0;
  int channels = 0;
  bool muted = false;
  bool isMonitor = false;         // a source that taps a sink's output
  std::string monitorSourceName;  // of a sink: the source that taps it
  bool operator==(const AudioDeviceFacts&) const = default;
};

// A change the sound server announces.
struct SoundServerChange {
  enum class Kind { defaults, source, sink, sourceRemoved, sinkRemoved };
  Kind kind = Kind::defaults;
  std::uint32_t index = 0;  // of the source or sink; 0 for `defaults`
  bool operator==(const SoundServerChange&) const = default;
};

// The sound server's introspection and change subscription (PulseAudio, or PipeWire serving the
// same protocol). Every read asks afresh; a read that fails answers nothing.
class SoundServer {
 public:
  using ChangeHandler = std::function<void(const SoundServerChange&)>;
  // Ends a subscription when destroyed.
  class Subscription {
   public:
    virtual ~Subscription() = default;
  };

  virtual ~SoundServer() = default;
  virtual std::optional<std::string> defaultSourceName() = 0;
  virtual std::optional<std::string> defaultSinkName() = 0;
  virtual std::optional<AudioDeviceFacts> source(const std::string& name) = 0;
  virtual std::optional<AudioDeviceFacts> sink(const std::string& name) = 0;
  // Every source in the server's order, monitors included.
  virtual std::vector<AudioDeviceFacts> sources() = 0;
  // The handler runs on the server's own thread, never while a read of this object is waiting.
  virtual std::unique_ptr<Subscription> subscribe(ChangeHandler onChange) = 0;
};

}  // namespace tallowmere::platform
