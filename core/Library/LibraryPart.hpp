#pragma once

namespace tallowmere {

class LibraryModel;

// What every part of the library model shares: the model it belongs to, which keeps the state the
// parts share (the store's snapshot, the open record, undo) and which it never outlives (the model
// owns its parts). Main thread only.
class LibraryPart {
 public:
  explicit LibraryPart(LibraryModel& model) : model_(model) {}
  LibraryPart(const LibraryPart&) = delete;
  LibraryPart& operator=(const LibraryPart&) = delete;

 protected:
  ~LibraryPart() = default;

  LibraryModel& model_;
};

}  // namespace tallowmere
