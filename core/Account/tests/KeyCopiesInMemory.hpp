// How many copies of a key the process's memory holds, searched as it is through /proc/self/mem,
// freed blocks the allocator still keeps included (the sanitizers' quarantine keeps every freed
// block as it was left), so that a copy left unwiped anywhere is seen.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "base/Bytes.hpp"

namespace tallowmere::testsupport {

// How many times `needle` lies in the process's writable memory, outside the search's own buffer.
// Mappings of 256 MiB or more are the sanitizers' shadow reserves, not data, and are passed over.
class KeyCopiesInMemory {
 public:
  KeyCopiesInMemory() {
    buffer_ =
        static_cast<std::uint8_t*>(::mmap(nullptr, chunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    memory_ = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  }
  ~KeyCopiesInMemory() {
    if (memory_ >= 0) ::close(memory_);
    if (buffer_ != MAP_FAILED) ::munmap(buffer_, chunk);
  }
  KeyCopiesInMemory(const KeyCopiesInMemory&) = delete;
  KeyCopiesInMemory& operator=(const KeyCopiesInMemory&) = delete;

  bool usable() const { return memory_ >= 0 && buffer_ != MAP_FAILED; }

  std::size_t count(base::ByteView needle) {
    std::size_t found = 0;
    places_.clear();
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const auto own = reinterpret_cast<std::uintptr_t>(buffer_);
    while (std::getline(maps, line)) {
      std::istringstream fields(line);
      std::uintptr_t start = 0, end = 0;
      char dash = 0;
      std::string permissions;
      fields >> std::hex >> start >> dash >> end >> permissions;
      if (permissions.size() < 2 || permissions[0] != 'r' || permissions[1] != 'w') continue;
      if (end - start >= (std::uintptr_t{1} << 28)) continue;
      // The buffer itself holds what it last read: its stretch is left out.
      const auto here = own >= start && own < end ? countIn(start, own, needle) + countIn(own + chunk, end, needle)
                                                  : countIn(start, end, needle);
      if (here > 0) places_ += placeOf(line) + " ";
      found += here;
    }
    return found;
  }

  // The mappings in which the last count found copies ("[stack]", "[heap]", a library, or
  // "anonymous"), for a failure to say where a copy was left.
  const std::string& lastPlaces() const { return places_; }

 private:
  static constexpr std::size_t chunk = 1 << 20;

  static std::string placeOf(const std::string& mapsLine) {
    std::istringstream fields(mapsLine);
    std::string field, name;
    for (int i = 0; i < 5; ++i) fields >> field;
    fields >> name;
    return name.empty() ? "anonymous" : name;
  }

  std::size_t countIn(std::uintptr_t start, std::uintptr_t end, base::ByteView needle) {
    std::size_t found = 0;
    const std::size_t overlap = needle.size() - 1;
    for (std::uintptr_t at = start; at < end;) {
      const std::size_t want = std::min<std::uintptr_t>(chunk, end - at);
      const auto got = ::pread(memory_, buffer_, want, static_cast<off_t>(at));
      if (got <= 0) break;
      // The C library's search: the process holds hundreds of megabytes, and a search compiled
      // into this sanitized test takes seconds for each of them.
      const auto* from = buffer_;
      const auto* last = buffer_ + got;
      while (const void* hit = ::memmem(from, static_cast<std::size_t>(last - from), needle.data(), needle.size())) {
        ++found;
        from = static_cast<const std::uint8_t*>(hit) + 1;
      }
      // Cleared by the C library too: a loop compiled into this test takes longer than the search.
      std::memset(buffer_, 0, static_cast<std::size_t>(got));
      if (static_cast<std::size_t>(got) < want || at + got >= end) break;
      // Step back so that a copy across two chunks is seen once, in the second.
      at += static_cast<std::uintptr_t>(got) - overlap;
    }
    return found;
  }

  std::uint8_t* buffer_ = static_cast<std::uint8_t*>(MAP_FAILED);
  int memory_ = -1;
  std::string places_;
};

}  // namespace tallowmere::testsupport
