#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/SerialQueue.hpp"
#include "core/Capture/AudioSource.hpp"
#include "platform/Capture/InputDeviceWatcher.hpp"
#include "platform/Capture/PulseRecorder.hpp"
#include "platform/Capture/RingAccess.hpp"
#include "platform/Capture/SoundServer.hpp"

namespace tallowmere::platform {

// What the three sound-server sources share: a record stream, the server's introspection for
// device kinds, and a queue of their own on which every event is worked out and reported.
// Start failures carry the sound server's error code (-1 when there is none).
class PulseAudioSource : public AudioSource {
 public:
  [[nodiscard]] std::expected<SourceFormat, SourceFailure> start(std::shared_ptr<ChunkRing> ring,
                                                                 EventHandler onEvent) final;
  void stop() final;

  // `start` without a ring: the chunks go to `push`, and `lost` is told of audio the server lost
  // before the next chunk. Tests record through this.
  [[nodiscard]] std::expected<SourceFormat, SourceFailure> startPushing(ChunkPush push, int maxFrames,
                                                                        EventHandler onEvent,
                                                                        std::function<void(double)> lost = nullptr);

  ~PulseAudioSource() override;

 protected:
  PulseAudioSource(std::string queueLabel, RingAccess ring);

  struct Plan {
    std::optional<std::string> device;  // absent: the default input
    bool pinned = false;
    AudioDeviceKind kind = AudioDeviceKind::none;
  };
  // Which source to record; fails with a status when there is none to record.
  [[nodiscard]] virtual std::expected<Plan, SourceFailure> plan(const std::shared_ptr<SoundServer>& server) = 0;
  // Extra watching while running (the default output, the default input…), called under the lock.
  virtual void beginWatching() {}
  virtual void endWatching() {}
  // The stream was moved to the source with this index by the server, on `queue_`.
  virtual void streamMoved(std::uint32_t sourceIndex) = 0;

  void report(const SourceEvent& event);
  AudioDeviceKind kindOfSource(std::uint32_t index);

  RingAccess ring_;
  base::SerialQueue queue_;
  std::mutex lock_;  // guards everything below
  std::shared_ptr<SoundServer> server_;
  std::unique_ptr<PulseRecorder> recorder_;
  EventHandler onEvent_;
  std::shared_ptr<std::atomic<bool>> running_;  // false once stopped: late callbacks then do nothing
};

// The system's default input, followed when the default changes.
class MicrophoneSource final : public PulseAudioSource {
 public:
  explicit MicrophoneSource(RingAccess ring = RingAccess::chunkRing());
  ~MicrophoneSource() override;

 private:
  [[nodiscard]] std::expected<Plan, SourceFailure> plan(const std::shared_ptr<SoundServer>& server) override;
  void beginWatching() override;
  void endWatching() override;
  void streamMoved(std::uint32_t sourceIndex) override;
  void inputEvent(const SourceEvent& event);

  std::unique_ptr<InputDeviceWatcher> watcher_;
};

// The computer's own microphone, whatever the default input is.
class BuiltInMicrophoneSource final : public PulseAudioSource {
 public:
  explicit BuiltInMicrophoneSource(RingAccess ring = RingAccess::chunkRing());
  ~BuiltInMicrophoneSource() override;

 private:
  [[nodiscard]] std::expected<Plan, SourceFailure> plan(const std::shared_ptr<SoundServer>& server) override;
  void streamMoved(std::uint32_t) override {}
};

// What the computer plays: the monitor of the default output, followed when the default
// output changes. The monitor carries the whole mix, this program's own playback included.
class SystemAudioSource final : public PulseAudioSource {
 public:
  explicit SystemAudioSource(RingAccess ring = RingAccess::chunkRing());
  ~SystemAudioSource() override;

 private:
  [[nodiscard]] std::expected<Plan, SourceFailure> plan(const std::shared_ptr<SoundServer>& server) override;
  void beginWatching() override;
  void endWatching() override;
  void streamMoved(std::uint32_t sourceIndex) override;
  void defaultsChanged();

  std::unique_ptr<SoundServer::Subscription> subscription_;
  std::string sinkName_;
};

}  // namespace tallowmere::platform
