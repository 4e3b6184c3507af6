#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"

namespace tallowmere {

// Bytes the double took in once and hands around without copying: a body PUT to storage is the
// same buffer in the staging table, the list of accepted bodies and the stored object, and a
// recording's parts are joined into its object without a copy. Immutable; equal when the bytes
// are equal.
//
// A keeper of the bytes on the disk (the service's store) may let their memory go once they are
// in a file: every holder of these bytes then reads them from there, so that a service holds its
// bodies on the disk only, whatever tables name them.
class SharedBytes {
  // What tests read of it (service/tests/SharedBytesProbe.hpp).
  friend class SharedBytesProbe;

 public:
  SharedBytes() = default;
  SharedBytes(base::Bytes bytes);  // NOLINT(google-explicit-constructor): bytes are bytes
  // The pieces one after the other, sharing their buffers.
  static SharedBytes joined(const std::vector<SharedBytes>& pieces);
  // The `size` bytes that the file holds from its start, read from it whenever they are asked for
  // (the file must stay as it is while any holder lives).
  static SharedBytes inFile(const std::string& file, std::size_t size);
  // Whether a file's bytes are whole (the keeper's own test, such as the file's name being their
  // digest): asked before the first read of the bytes `inFile` keeps there, so that a keeper checks
  // a body when it is read and never at start. A file it refuses reads as one that cannot be read.
  using FileCheck = std::function<bool(const std::string& file, std::size_t size)>;
  static SharedBytes inFile(const std::string& file, std::size_t size, FileCheck check);
  // How a keeper that holds bytes outside any file (a row of a database) reads them: `count` bytes
  // from `at` of what it keeps under `place` into `out`, false when they cannot be read. Called
  // with the piece's lock held, one stretch at a time (never more than a window of `visit`, or
  // what `copy` asks for).
  using KeptRead = std::function<bool(const std::string& place, std::size_t at, std::size_t count, std::uint8_t* out)>;
  // The `size` bytes a keeper holds under `place`, read through `read` whenever they are asked
  // for, once `check` (when there is one) has accepted them; the place names them as a file would
  // (`keptPlace`, a failed read's `lastFile`).
  static SharedBytes keptBy(const std::string& place, std::size_t size, KeptRead read, FileCheck check = nullptr);
  // The reads on this thread of bytes kept in a file (or by a keeper) that failed (the file gone,
  // short or refused by its check) since the thread began, and the last one's file (or place): a
  // caller that answers with bytes it copied compares the count before and after, and never
  // answers bytes that could not be read.
  struct FailedReads {
    std::uint64_t count = 0;
    std::string lastFile;
  };
  static const FailedReads& failedReadsOnThisThread();

  std::size_t size() const { return size_; }
  base::Bytes copy() const { return copy(0, size_); }
  // The bytes from `from` up to, not including, `to`; both within the size. Bytes kept in a file
  // that can no longer be read come back short (empty).
  base::Bytes copy(std::size_t from, std::size_t to) const;

  // Hands the bytes to `take` in order, a stretch at a time: a piece in memory as it lies (never
  // copied), a piece kept in a file read a window at a time. False when a file could not be read
  // or `take` answered false.
  bool visit(const std::function<bool(base::ByteView)>& take) const;

  // These bytes are now in `file` whole, from its start: each piece still in memory lets it go
  // and reads its bytes from there, for every holder that shares it. Const: the bytes stay the same.
  void keepInFile(const std::string& file) const;
  // The same for bytes a keeper now holds whole under `place`, read through `read` from then on,
  // once `check` (when there is one) has accepted what the keeper holds there.
  void keepBy(const std::string& place, KeptRead read, FileCheck check = nullptr) const;
  // The file (or a keeper's place) that holds these bytes and nothing else, when they are one
  // piece kept so (by `inFile`, `keptBy`, or `keepInFile`/`keepBy` of these bytes alone): the
  // keeper names such places itself.
  std::optional<std::string> keptPlace() const;
  // Each piece as bytes of its own, in order (a recording joined from its parts: its parts).
  std::vector<SharedBytes> pieces() const;

  // The buffers nothing else holds, handed over whole for bytes of the same sizes to come; the
  // buffers still shared, or kept in a file, are let go. Empty afterwards.
  std::vector<base::Bytes> release() &&;

  bool operator==(const SharedBytes& other) const;
  bool operator==(const base::Bytes& other) const { return size_ == other.size() && copy() == other; }

 private:
  // Bytes held in memory, counted once per piece.
  std::size_t bytesInMemory() const;
  struct Piece;
  std::vector<std::shared_ptr<Piece>> pieces_;
  std::vector<std::size_t> ends_;  // where each piece ends in the whole
  std::size_t size_ = 0;
};

}  // namespace tallowmere
