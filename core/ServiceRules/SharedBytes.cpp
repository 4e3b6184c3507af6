#include "core/ServiceRules/SharedBytes.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

#include "base/FileDescriptor.hpp"

namespace tallowmere {

namespace {
thread_local SharedBytes::FailedReads sharedBytesFailedReads;
}  // namespace

// One buffer of bytes, in memory or, once kept on the disk, a stretch of a file. Its lock lets a
// reader and the move to the file meet safely; the bytes themselves never change.
struct SharedBytes::Piece {
  explicit Piece(base::Bytes held) : bytes(std::move(held)), size(bytes.size()) {}
  Piece(std::string inFile, std::size_t count, std::shared_ptr<const Keeper> keptBy)
      : file(std::move(inFile)), keeper(std::move(keptBy)), wholeFile(true), size(count) {}

  mutable std::mutex lock;
  base::Bytes bytes;  // while in memory
  // Once kept on the disk: the file's path, or the name the keeper keeps it under; empty before.
  std::string file;
  std::shared_ptr<const Keeper> keeper;  // none: a file read as it lies
  bool wholeFile = false;                // the file holds this piece and nothing else
  std::size_t offset = 0;
  const std::size_t size;
  mutable bool checked = false;  // the keeper found it whole

  std::string place() const { return keeper ? keeper->placeOf(file) : file; }

  // `count` bytes from `at` within the piece into `out`; false (counted as this thread's) when its
  // file cannot be read or its keeper refuses it or cannot reach it.
  bool read(std::size_t at, std::size_t count, std::uint8_t* out) const {
    std::lock_guard held(lock);
    if (file.empty()) {
      std::memcpy(out, bytes.data() + at, count);
      return true;
    }
    const auto reading = readKept(at, count, out);
    if (reading == Keeper::Reading::done) return true;
    ++sharedBytesFailedReads.count;
    if (reading == Keeper::Reading::outOfReach) ++sharedBytesFailedReads.outOfReach;
    sharedBytesFailedReads.lastFile = place();
    return false;
  }

 private:
  Keeper::Reading readKept(std::size_t at, std::size_t count, std::uint8_t* out) const {
    if (keeper) {
      if (!checked)
        if (const auto whole = keeper->whole(file, offset + size); whole != Keeper::Reading::done) return whole;
      checked = true;
      return keeper->read(file, offset + at, count, out);
    }
    base::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return Keeper::Reading::unreadable;
    const auto got = base::readAllAt(fd.get(), out, count, static_cast<std::int64_t>(offset + at));
    return got && *got == count ? Keeper::Reading::done : Keeper::Reading::unreadable;
  }
};

std::span<const SharedBytes::Placed> SharedBytes::placed() const {
  if (!several_.empty()) return several_;
  return one_.piece ? std::span<const Placed>(&one_, 1) : std::span<const Placed>();
}

void SharedBytes::append(std::shared_ptr<Piece> piece) {
  size_ += piece->size;
  if (!one_.piece && several_.empty()) {
    one_ = Placed{std::move(piece), size_};
    return;
  }
  if (several_.empty()) several_.push_back(std::exchange(one_, Placed{}));
  several_.push_back(Placed{std::move(piece), size_});
}

SharedBytes::SharedBytes(base::Bytes bytes) { append(std::make_shared<Piece>(std::move(bytes))); }

SharedBytes SharedBytes::joined(const std::vector<SharedBytes>& pieces) {
  SharedBytes whole;
  for (const auto& piece : pieces)
    for (const auto& buffer : piece.placed())
      if (buffer.piece->size != 0) whole.append(buffer.piece);
  return whole;
}

SharedBytes SharedBytes::inFile(const std::string& file, std::size_t size) {
  SharedBytes kept;
  kept.append(std::make_shared<Piece>(file, size, nullptr));
  return kept;
}

SharedBytes SharedBytes::keptBy(std::shared_ptr<const Keeper> keeper, std::string name, std::size_t size) {
  SharedBytes kept;
  kept.append(std::make_shared<Piece>(std::move(name), size, std::move(keeper)));
  return kept;
}

const SharedBytes::FailedReads& SharedBytes::failedReadsOnThisThread() { return sharedBytesFailedReads; }

base::Bytes SharedBytes::copy(std::size_t from, std::size_t to) const {
  to = std::min(to, size_);
  base::Bytes out;
  if (from >= to) return out;
  out.resize(to - from);
  std::size_t written = 0;
  // The first piece that ends after `from`.
  const auto all = placed();
  auto piece = std::ranges::upper_bound(all, from, {}, &Placed::end);
  for (auto index = static_cast<std::size_t>(piece - all.begin()); written < out.size(); ++index) {
    const std::size_t start = index == 0 ? 0 : all[index - 1].end;
    const Piece& buffer = *all[index].piece;
    const std::size_t offset = from + written - start;
    const std::size_t count = std::min(buffer.size - offset, out.size() - written);
    if (!buffer.read(offset, count, out.data() + written)) return {};
    written += count;
  }
  return out;
}

bool SharedBytes::visit(const std::function<bool(base::ByteView)>& take) const {
  constexpr std::size_t window = 4 << 20;
  base::Bytes read;
  for (const auto& [piece, end] : placed()) {
    {
      // Its bytes stay in memory while it is visited: the move to a file takes the same lock.
      std::lock_guard held(piece->lock);
      if (piece->file.empty()) {
        if (!take(base::ByteView(piece->bytes.data(), piece->bytes.size()))) return false;
        continue;
      }
    }
    for (std::size_t at = 0; at < piece->size; at += window) {
      read.resize(std::min(window, piece->size - at));
      if (!piece->read(at, read.size(), read.data()) || !take(read)) return false;
    }
  }
  return true;
}

void SharedBytes::keepInFile(const std::string& file) const { keepBy(nullptr, file); }

void SharedBytes::keepBy(const std::shared_ptr<const Keeper>& keeper, const std::string& name) const {
  const auto all = placed();
  for (std::size_t index = 0; index < all.size(); ++index) {
    Piece& piece = *all[index].piece;
    std::lock_guard held(piece.lock);
    // A piece kept in a file already reads from there (the same bytes, maybe as part of another whole).
    if (!piece.file.empty()) continue;
    piece.file = name;
    piece.keeper = keeper;
    // Asked at the first read like any bytes it keeps (bytes it has just written, it knows whole).
    piece.checked = false;
    piece.wholeFile = all.size() == 1;
    piece.offset = index == 0 ? 0 : all[index - 1].end;
    base::Bytes().swap(piece.bytes);
  }
}

std::optional<std::string> SharedBytes::keptPlace() const {
  if (placed().size() != 1) return std::nullopt;
  const Piece& piece = *one_.piece;
  std::lock_guard held(piece.lock);
  if (piece.file.empty() || !piece.wholeFile) return std::nullopt;
  return piece.place();
}

std::vector<SharedBytes> SharedBytes::pieces() const {
  std::vector<SharedBytes> each;
  for (const auto& [piece, end] : placed()) {
    SharedBytes one;
    one.append(piece);
    each.push_back(std::move(one));
  }
  return each;
}

std::size_t SharedBytes::bytesInMemory() const {
  std::size_t held = 0;
  for (const auto& [piece, end] : placed()) {
    std::lock_guard locked(piece->lock);
    held += piece->bytes.size();
  }
  return held;
}

std::vector<base::Bytes> SharedBytes::release() && {
  std::vector<base::Bytes> buffers;
  for (const auto& [piece, end] : placed()) {
    if (piece.use_count() != 1) continue;
    std::lock_guard held(piece->lock);
    if (piece->file.empty()) buffers.push_back(std::move(piece->bytes));
  }
  one_ = {};
  several_.clear();
  size_ = 0;
  return buffers;
}

bool SharedBytes::operator==(const SharedBytes& other) const {
  if (size_ != other.size_) return false;
  if (std::ranges::equal(placed(), other.placed(), {}, &Placed::piece, &Placed::piece)) return true;
  return copy() == other.copy();
}

}  // namespace tallowmere
