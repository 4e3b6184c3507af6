#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "base/SerialQueue.hpp"
#include "core/Recordings/FolderWatch.hpp"
#include "core/Transcription/OpenAIModels.hpp"

namespace tallowmere {

class OpenAIModelsInForce;

// Follows the installed models document: when "OpenAIModels.json" in its folder is written,
// replaced or removed, the document is read again (the built-in one when it no longer reads) and
// put in force, and `changed` hears the new one. A write that leaves the document as it was tells
// nothing. Everything runs on its queue "app.tallowmere.models-watch"; `changed` is called there.
class OpenAIModelsWatch {
  // What tests read of it (core/Transcription/tests/OpenAIModelsWatchProbe.hpp).
  friend class OpenAIModelsWatchProbe;

 public:
  using Changed = std::function<void(const OpenAIModels::Shipped&)>;

  OpenAIModelsWatch(std::filesystem::path folder, std::shared_ptr<OpenAIModelsInForce> inForce,
                    std::unique_ptr<FolderEventStream> stream, Changed changed);
  ~OpenAIModelsWatch();
  OpenAIModelsWatch(const OpenAIModelsWatch&) = delete;
  OpenAIModelsWatch& operator=(const OpenAIModelsWatch&) = delete;

  // Returns once the events already handed to the watch are handled. Not from its queue.
  void waitUntilIdle();

 private:
  void receive(const FolderEventStream::Batch& batch);

  const std::filesystem::path folder_;
  const std::string documentPath_;
  const std::shared_ptr<OpenAIModelsInForce> inForce_;
  const Changed changed_;
  std::unique_ptr<FolderEventStream> stream_;
  bool watching_ = false;

  base::SerialQueue queue_{"app.tallowmere.models-watch"};  // last: stops first
};

}  // namespace tallowmere
