#pragma once

#include <expected>
#include <memory>
#include <mutex>
#include <string>

#include "platform/Capture/PulseConnection.hpp"
#include "platform/Capture/SoundServer.hpp"

namespace tallowmere::platform {

// The sound server's introspection over its native protocol. Reads wait at most
// `PulseConnection::waitLimitSeconds`; a read that times out, or made after the server went
// away, answers nothing. Reads must not be made from a change handler (that runs on the
// connection's thread): hand the work to a queue of your own first.
class PulseSoundServer final : public SoundServer {
 public:
  [[nodiscard]] static std::expected<std::shared_ptr<PulseSoundServer>, int> open();
  ~PulseSoundServer() override;

  std::optional<std::string> defaultSourceName() override;
  std::optional<std::string> defaultSinkName() override;
  std::optional<AudioDeviceFacts> source(const std::string& name) override;
  std::optional<AudioDeviceFacts> sink(const std::string& name) override;
  std::vector<AudioDeviceFacts> sources() override;
  std::unique_ptr<Subscription> subscribe(ChangeHandler onChange) override;

  struct Shared;

 private:
  explicit PulseSoundServer(std::unique_ptr<PulseConnection> connection);
  std::unique_ptr<PulseConnection> connection_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace tallowmere::platform
