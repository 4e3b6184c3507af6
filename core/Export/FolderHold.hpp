#pragma once

#include <utility>

#include "core/Recordings/RecordingStore.hpp"

namespace tallowmere {

// Gives back a folder access hold when it goes out of scope, on every way out.
class FolderHold {
 public:
  explicit FolderHold(RecordingStore::FolderAccessHold hold) : hold_(std::move(hold)) {}
  ~FolderHold() {
    if (hold_.release) hold_.release();
  }
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;

 private:
  RecordingStore::FolderAccessHold hold_;
};

}  // namespace tallowmere
