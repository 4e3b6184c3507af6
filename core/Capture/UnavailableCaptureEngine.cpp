/*
 * Supplies an audio source whose start reports failure at once and leaves the ring and the event
 * handler unused, so its stop has nothing to undo.
 */
#include "core/Capture/UnavailableCaptureEngine.hpp"

namespace tallowmere {
namespace {

class UnavailableAudioSource final : public AudioSource {
 public:
  std::expected<SourceFormat, SourceFailure> start(std::shared_ptr<ChunkRing>, EventHandler) override {
    return std::unexpected(SourceFailure{-1});
  }
  void stop() override {}
};

}  // namespace

std::shared_ptr<AudioSource> UnavailableCaptureEngine::makeSource(RecordingSource) {
  return std::make_shared<UnavailableAudioSource>();
}

}  // namespace tallowmere
