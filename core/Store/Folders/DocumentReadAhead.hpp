#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/Store/Search/RecordStoreIndex.hpp"
#include "core/Transcript/SavedTranscript.hpp"
#include "core/Transcript/TranscriptionState.hpp"

namespace tallowmere {

// The documents a reconciliation reads from the record folders itself (each record's
// transcription state and saved transcript), read on threads of their own a few records ahead of
// the run that takes them. Reading and decoding them was more than a third of the store thread's
// work in a first launch; read ahead, the store's thread only writes. At most `ahead` records'
// documents are held beyond the last one taken, so a library adopted whole is never in memory at
// once.
class DocumentReadAhead {
 public:
  struct Documents {
    std::optional<TranscriptionState> state;
    std::optional<SavedTranscript> old;
    // The state's transcript laid out as the index keeps its lines, when it has one.
    std::optional<std::vector<RecordStoreIndex::SpokenLine>> spoken = std::nullopt;
    // Those lines as the record's row of which records say which words holds them.
    std::optional<RecordWords::Row> row = std::nullopt;
    // What the documents held (`FolderStamp::contents`), taken before they were read.
    std::string contents = {};
  };
  // Reads the documents of entry i (0 to count - 1); called on the reading threads.
  using Read = std::function<Documents(std::size_t)>;

  // Asks for entry i's files to be brought into memory, a window before it is read; called on the
  // reading threads.
  using Foresee = std::function<void(std::size_t)>;

  DocumentReadAhead(std::size_t count, Read read, std::size_t ahead = 16, int threads = readingThreads(),
                    Foresee foresee = {});
  ~DocumentReadAhead();
  DocumentReadAhead(const DocumentReadAhead&) = delete;
  DocumentReadAhead& operator=(const DocumentReadAhead&) = delete;

  // One reading thread for each core the program may run on beside the taker's, two at least and
  // four at most.
  static int readingThreads();

  // Waits until entry i is read and hands its documents over. Entries are taken in rising order;
  // the ones passed over are dropped (and not read, when they were not yet begun).
  Documents take(std::size_t i);
  // Hands what was taken (the documents, or what was made of them) back to be freed on the
  // reading threads: a record's documents are thousands of allocations made there, and freeing
  // them on the taker's thread was a tenth of its work.
  template <typename Taken>
  void giveBack(Taken taken) {
    keepToFree(std::make_shared<Taken>(std::move(taken)));
  }

 private:
  void readOn();
  void keepToFree(std::shared_ptr<void> taken);

  const std::size_t count_;
  const Read read_;
  const Foresee foresee_;
  const std::size_t ahead_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::optional<Documents>> ready_;
  std::vector<std::shared_ptr<void>> givenBack_;
  std::size_t nextToRead_ = 0;
  std::size_t taken_ = 0;  // every entry below has been taken or passed over
  bool stopping_ = false;
  std::vector<std::thread> readers_;
};

}  // namespace tallowmere
