#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere {

// The pieces of lines a connection has met (`LineWords`), found by the piece as it lies in its
// line and by its number. A first launch looks up every word of the library here, sixty million
// at 10,000 records: an open-addressed table of the pieces' hashes finds one with a multiply or
// two and a probe of one array, where a map of nodes spent that time hashing, dividing and
// walking its chains.
class PieceNumbers {
 public:
  std::optional<std::int64_t> find(std::string_view piece) const;
  // The piece's number from now on; a piece kept again under another number is found by the new one.
  void keep(std::int64_t number, std::string text);
  const std::string* text(std::int64_t number) const;
  void clear();

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::int64_t number = -1;  // none: an empty slot
  };
  static std::uint64_t hashOf(std::string_view piece);
  // The slot that holds the piece, or the empty one where it would go.
  std::size_t slotFor(std::string_view piece, std::uint64_t hash) const;
  void grow();

  std::vector<Slot> slots_;  // a power of two, at most half of them taken
  std::size_t taken_ = 0;
  std::vector<std::optional<std::string>> texts_;  // at each number
};

}  // namespace tallowmere
