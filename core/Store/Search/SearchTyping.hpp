#pragma once

#include <atomic>
#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "base/Clock.hpp"

namespace tallowmere {

// When a search was last typed, a key at a time (`SearchIndex::recordsSayingLatest`), so that the
// store's own long work gives way to a person typing one. The steps after a first launch's listing
// and the packing keep a core busy and commit every few dozen milliseconds; a commit holds every
// new search off the file until its pages are on the disk, which on a disk busy with other work
// takes 100-200 ms, and the window's thread and the searches' thread wait for a core beside it.
// Held back until the keys pause, they leave the file and the cores to the keys' searches.
class SearchTyping {
 public:
  explicit SearchTyping(std::shared_ptr<const base::Clock> clock) : clock_(std::move(clock)) {}

  // A search for `text` was asked now, always from the same thread: a key typed when the text
  // differs from the last one asked. The same text asked again (the store changed under a search
  // left in the field) is no key: it must not hold the work back while nobody types.
  void noteAsked(const std::string& text);
  // How long from now until no key has been typed for `pauseAfterAKey`: zero once it has been.
  base::Clock::Duration untilKeysPause() const;

  // Keys a person types into a word come a tenth to a third of a second apart: past half a
  // second the word is typed, and the work held back goes on.
  static constexpr std::chrono::milliseconds pauseAfterAKey{500};

 private:
  std::shared_ptr<const base::Clock> clock_;
  // The clock's uptime at the last key, in its own ticks; none typed yet is "long ago".
  std::string lastText_;
  std::atomic<base::Clock::Duration::rep> lastKey_{std::numeric_limits<base::Clock::Duration::rep>::min() / 2};
};

}  // namespace tallowmere
