/*
 * Keeps the document behind one mutex and hands out copies, so a reader's document stays whole
 * while another thread replaces it.
 */
#include "core/Transcription/OpenAIModelsInForce.hpp"

namespace tallowmere {

OpenAIModels::Shipped OpenAIModelsInForce::shipped() const {
  std::lock_guard held(lock_);
  return shipped_;
}

bool OpenAIModelsInForce::replace(OpenAIModels::Shipped shipped) {
  std::lock_guard held(lock_);
  // `loaded` counts too: a file equal to the built-in document still replaces it.
  if (shipped.loaded == shipped_.loaded && shipped.models == shipped_.models) return false;
  shipped_ = std::move(shipped);
  return true;
}

}  // namespace tallowmere
