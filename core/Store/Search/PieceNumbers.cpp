/*
 * Maps pieces to numbers and back through two structures joined by the number: an open-addressed
 * table of hashes, and an array of texts indexed by number. A lookup hashes the piece, probes from
 * the slot its low bits name and compares the text in the array. Keeping a piece makes room in the
 * table first, then fills both.
 */
#include "core/Store/Search/PieceNumbers.hpp"

#include <cstring>

namespace tallowmere {

std::uint64_t PieceNumbers::hashOf(std::string_view piece) {
  // Eight bytes at a time, each word mixed in by a multiply: pieces are words of a few letters.
  std::uint64_t hash = 0x9e3779b97f4a7c15ULL ^ piece.size();
  const char* at = piece.data();
  std::size_t left = piece.size();
  for (; left >= 8; at += 8, left -= 8) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    hash = (hash ^ word) * 0xff51afd7ed558ccdULL;
    hash ^= hash >> 32;
  }
  // The last one to seven bytes go into a zeroed word, so nothing past the piece is read.
  if (left > 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, left);
    hash = (hash ^ word) * 0xc4ceb9fe1a85ec53ULL;
  }
  return hash ^ (hash >> 29);
}

// The table must not be empty; the probe ends because at least half of the slots are free.
std::size_t PieceNumbers::slotFor(std::string_view piece, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const auto& slot = slots_[at];
    if (slot.number < 0) return at;
    if (slot.hash == hash && *texts_[static_cast<std::size_t>(slot.number)] == piece) return at;
  }
}

std::optional<std::int64_t> PieceNumbers::find(std::string_view piece) const {
  if (slots_.empty()) return std::nullopt;
  const auto& slot = slots_[slotFor(piece, hashOf(piece))];
  if (slot.number < 0) return std::nullopt;
  return slot.number;
}

void PieceNumbers::keep(std::int64_t number, std::string text) {
  if (number < 0) return;
  // With 1024 slots, the 513th piece gives 1026 and doubles the table. This comes before the slot
  // is taken, since growing replaces the array it lies in.
  if ((taken_ + 1) * 2 > slots_.size()) grow();
  const auto hash = hashOf(text);
  auto& slot = slots_[slotFor(text, hash)];
  if (slot.number < 0) ++taken_;
  slot = {hash, number};
  const auto at = static_cast<std::size_t>(number);
  if (texts_.size() <= at) texts_.resize(at + 1);
  texts_[at] = std::move(text);
}

const std::string* PieceNumbers::text(std::int64_t number) const {
  if (number < 0 || static_cast<std::size_t>(number) >= texts_.size()) return nullptr;
  const auto& found = texts_[static_cast<std::size_t>(number)];
  return found ? &*found : nullptr;
}

void PieceNumbers::clear() {
  slots_.clear();
  taken_ = 0;
  texts_.clear();
}

void PieceNumbers::grow() {
  auto kept = std::move(slots_);
  slots_.assign(kept.empty() ? 1024 : kept.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const auto& slot : kept) {
    if (slot.number < 0) continue;
    // The pieces kept are distinct, so the first empty slot will do, with no text compared.
    auto at = slot.hash & mask;
    while (slots_[at].number >= 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

}  // namespace tallowmere
