/*
 * Turns folder events into a change of the document in force. The stream's callback only passes
 * each batch to the serial queue, where the file is read, compared and announced, so batches are
 * handled one at a time.
 */
#include "core/Transcription/OpenAIModelsWatch.hpp"

#include <algorithm>

#include "core/Transcription/OpenAIModelsInForce.hpp"

namespace tallowmere {

OpenAIModelsWatch::OpenAIModelsWatch(std::filesystem::path folder, std::shared_ptr<OpenAIModelsInForce> inForce,
                                     std::unique_ptr<FolderEventStream> stream, Changed changed)
    : folder_(FolderWatch::normalised(folder)),
      documentPath_((folder_ / OpenAIModels::fileName).string()),
      inForce_(std::move(inForce)),
      changed_(std::move(changed)),
      stream_(std::move(stream)) {
  // Without a stream or a holder nothing is watched, and `watching_` stays false.
  if (!stream_ || !inForce_) return;
  // Watched under its resolved path, so that events name the path the document is compared in.
  watching_ = stream_->start({folder_}, [this](FolderEventStream::Batch batch) {
    queue_.async([this, batch = std::move(batch)] { receive(batch); });
  });
  if (!watching_) stream_.reset();
}

OpenAIModelsWatch::~OpenAIModelsWatch() {
  // The stream is stopped before the queue is shut down, as its callback captures `this` and posts
  // to that queue.
  queue_.sync([this] {
    if (stream_) stream_->stop();
    stream_.reset();
  });
  queue_.shutdown();
}

void OpenAIModelsWatch::waitUntilIdle() {
  queue_.sync([] {});
}

void OpenAIModelsWatch::receive(const FolderEventStream::Batch& batch) {
  // An overflowed event may stand for lost ones, so it causes a reading whatever its path.
  const bool touched = std::ranges::any_of(
      batch, [&](const FolderEventStream::Event& event) { return event.overflowed || event.path == documentPath_; });
  if (!touched) return;
  auto shipped = OpenAIModels::shipped(folder_);
  // Replaced first, so a listener that asks the holder already finds the new document.
  if (inForce_->replace(shipped) && changed_) changed_(shipped);
}

}  // namespace tallowmere
