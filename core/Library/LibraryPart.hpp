#pragma once

namespace tallowmere {

class LibraryModel;
class LibraryPartHost;

// What every part of the library model shares: the model it belongs to, which keeps the state the
// parts share (the store's snapshot, the open record, undo) and which it never outlives (the model
// owns its parts), and what the model lends its parts beside its public members. A part reaches
// the model and the other parts only through those two. Main thread only.
class LibraryPart {
 public:
  LibraryPart(LibraryModel& model, LibraryPartHost& host) : model_(model), host_(host) {}
  LibraryPart(const LibraryPart&) = delete;
  LibraryPart& operator=(const LibraryPart&) = delete;

 protected:
  ~LibraryPart() = default;

  LibraryModel& model_;
  LibraryPartHost& host_;
};

}  // namespace tallowmere
