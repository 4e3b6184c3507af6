// The usage-event queue file over any bytes, read as the queue reads it: what loads, written back
// whole, loads again as the same events; a damaged line is skipped, never fatal.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/FuzzTarget.hpp"
#include "packages/events/Events.hpp"
#include "packages/formats/JSONLinesFile.hpp"

namespace {

namespace fs = std::filesystem;

// A folder of this process's own, removed when it ends.
class EventQueueFolder {
 public:
  EventQueueFolder() : path_(fs::temp_directory_path() / ("tallowmere-fuzz-events-" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
  }
  ~EventQueueFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace marlowgate;
  using tallowmere::fuzz::require;
  static const EventQueueFolder folder;
  const auto queue = folder.path() / "queue.jsonl";
  const auto copy = folder.path() / "copy.jsonl";
  std::ofstream(queue, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  const auto loaded = JSONLinesFile::load(queue, Events::kind());
  if (!loaded) return 0;
  require(JSONLinesFile::replace(loaded->lines, copy, Events::kind(), base::UUID{}).has_value(),
          "the events loaded can be written");
  const auto again = JSONLinesFile::load(copy, Events::kind());
  require(again && again->lines == loaded->lines, "the event queue round-trips");
  return 0;
}
