#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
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
  // Where bytes that left memory are kept (a folder of files named by their digests, a table of
  // a database), for every piece it keeps: a piece holds the name it is kept under and the keeper,
  // never a copy of the keeper's own strings (a folder's path), so that a body costs the same few
  // bytes in the tables wherever it lies.
  class Keeper {
   public:
    // What a keeper's read (or check) came to: done, bytes that cannot be read (gone, short, not
    // whole), or none read because the keeper's store cannot be reached now (a database gone
    // away), which says nothing of the bytes themselves.
    enum class Reading { done, unreadable, outOfReach };
    virtual ~Keeper() = default;
    // Where the bytes under the name lie, as a person reads it (a file's path): `keptPlace`, and a
    // failed read's `lastFile`.
    virtual std::string placeOf(const std::string& name) const = 0;
    // Whether the `size` bytes under the name are whole (such as their name being their digest):
    // asked before their first read, so that a keeper checks a body when it is read and never at
    // start. Bytes it refuses, or could not reach, read as a failed read, and it is asked again
    // next time.
    virtual Reading whole(const std::string& name, std::size_t size) const = 0;
    // `count` bytes from `at` of those under the name into `out` (never more than a window of
    // `visit`, or what `copy` asks for).
    virtual Reading read(const std::string& name, std::size_t at, std::size_t count, std::uint8_t* out) const = 0;
  };
  // The `size` bytes the keeper holds under the name, read through it whenever they are asked for.
  static SharedBytes keptBy(std::shared_ptr<const Keeper> keeper, std::string name, std::size_t size);
  // The reads on this thread of bytes kept in a file (or by a keeper) that failed (the file gone,
  // short or refused by its check) since the thread began, those of them whose keeper could not be
  // reached, and the last one's file (or place): a caller that answers with bytes it copied
  // compares the counts before and after, and never answers bytes that could not be read.
  struct FailedReads {
    std::uint64_t count = 0;
    std::uint64_t outOfReach = 0;  // counted in `count` too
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
  // The same for bytes the keeper now holds whole under the name, read through it from then on.
  void keepBy(const std::shared_ptr<const Keeper>& keeper, const std::string& name) const;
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
  // A piece and where it ends in the whole.
  struct Placed {
    std::shared_ptr<Piece> piece;
    std::size_t end = 0;
  };
  // Every piece in order: the one of bytes of one piece (most of them) held here, with nothing
  // more to allocate; those of several all in `several_`.
  std::span<const Placed> placed() const;
  void append(std::shared_ptr<Piece> piece);
  Placed one_;
  std::vector<Placed> several_;
  std::size_t size_ = 0;
};

}  // namespace tallowmere
