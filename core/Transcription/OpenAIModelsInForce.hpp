#pragma once

#include <mutex>

#include "core/Transcription/OpenAIModels.hpp"

namespace tallowmere {

// The models document the program goes by now. Launch puts the installed one here; the document's
// watch replaces it when the file changes, so every copy of the environment (the queue's, the key
// check's, the settings') sees the new one at its next job or check. Safe from any thread.
class OpenAIModelsInForce {
 public:
  OpenAIModelsInForce() = default;
  explicit OpenAIModelsInForce(OpenAIModels::Shipped shipped) : shipped_(std::move(shipped)) {}
  OpenAIModelsInForce(const OpenAIModelsInForce&) = delete;
  OpenAIModelsInForce& operator=(const OpenAIModelsInForce&) = delete;

  OpenAIModels::Shipped shipped() const;
  OpenAIModels models() const { return shipped().models; }
  bool loaded() const { return shipped().loaded; }
  // False when it holds that very document already.
  bool replace(OpenAIModels::Shipped shipped);
  // Replaces the document with the one `models` holds, as read from a file.
  void use(OpenAIModels models) { replace({std::move(models), true}); }

 private:
  mutable std::mutex lock_;
  OpenAIModels::Shipped shipped_{OpenAIModels::builtIn(), false};
};

}  // namespace tallowmere
