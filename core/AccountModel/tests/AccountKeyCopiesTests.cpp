// The account key is read from the keyring into one held key and handed out by reference: asking
// for it again and again leaves no further copy of it anywhere in the program's memory. The
// memory is searched as it is, through /proc/self/mem, freed blocks the allocator still keeps
// included (the sanitizers' quarantine keeps every freed block as it was left).
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "base/SecretBytes.hpp"
#include "core/AccountModel/tests/AccountModelFixture.hpp"

namespace {

using namespace tallowmere;
using namespace tallowmere::accounttests;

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
      if (own >= start && own < end) {
        found += countIn(start, own, needle) + countIn(own + chunk, end, needle);
      } else {
        found += countIn(start, end, needle);
      }
    }
    return found;
  }

 private:
  static constexpr std::size_t chunk = 1 << 20;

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
};

class AccountKeyCopies : public AccountModelTest {};

TEST_F(AccountKeyCopies, AskingForTheKeyTwentyTimesLeavesNoNewCopyInMemory) {
  KeyCopiesInMemory memory;
  if (!memory.usable()) GTEST_SKIP() << "this system does not let a program read its own memory";
  TestAccount account("correct horse battery");
  keep(sessionOf(account));
  keepKey(account);
  auto& model = make();
  // The second half of the key: an allocator writes its own links over the start of a freed block.
  const auto bytes = account.key.bytes();
  const base::SecretBytes needle(bytes.subspan(bytes.size() / 2));

  const AccountKey* first = model.accountKey();
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(*first, account.key);
  const auto before = memory.count(needle.view());
  ASSERT_GE(before, 1u) << "the search finds the held key itself";
  for (int call = 0; call < 20; ++call) {
    const AccountKey* again = model.accountKey();
    ASSERT_EQ(again, first) << "the one held key, by reference";
  }
  EXPECT_EQ(memory.count(needle.view()), before) << "copies of the key were left behind in memory";
}

TEST_F(AccountKeyCopies, TheHeldKeyGoesWithTheSession) {
  TestAccount account("correct horse battery");
  keep(sessionOf(account));
  keepKey(account);
  auto& model = make();
  ASSERT_NE(model.accountKey(), nullptr);
  model.endLocally();
  EXPECT_EQ(model.accountKey(), nullptr);
}

}  // namespace
