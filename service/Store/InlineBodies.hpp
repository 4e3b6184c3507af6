#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "service/Store/ConnectionPool.hpp"
#include "service/Store/ServiceStore.hpp"

namespace tallowmere {
class SQLiteConnection;
}

namespace tallowmere::service {

// The small bodies a SQLite store keeps in its database's table `bodies` (digest, size, bytes), written
// in the very transaction of the commit that names them: a small body costs no file of its own, no
// sync of its own and no sync of the folder, only its bytes in the log beside its rows. Each is
// read from its row on connections of these reads' own (never the committing one, never behind a
// commit: the log lets readers read beside the writer), and checked against its digest before its
// first read in this process, as a folder of bodies checks a file; a body this process committed
// is whole already.
class InlineBodies final : public SharedBytes::Keeper, public std::enable_shared_from_this<InlineBodies> {
 public:
  // The largest body kept in the database; a larger one is a file of the folder of bodies. Up to
  // this a body's bytes written twice (the log, then the database) cost less than a file's making
  // and its two syncs (about a millisecond, some hundred kilobytes of the disk's writing), and one
  // read of a row holds no more than this in memory.
  static constexpr std::size_t largest = 64 * 1024;
  // Connections kept at most for reads at once: more readers wait for one.
  static constexpr std::size_t mostConnections = 4;
  // The table, made by the store when it opens. Its one index holds the digest and the size
  // together: a start finds a body's size without reading its row's page (a row of 4 KiB fills
  // one), and a body written costs a page of one index, not of two (the same digest is the same
  // bytes, so the pair is as unique as the digest).
  static constexpr const char* table =
      "CREATE TABLE IF NOT EXISTS bodies (digest TEXT NOT NULL, size INTEGER NOT NULL, bytes BLOB NOT NULL, "
      "PRIMARY KEY (digest, size))";

  // Reads from the database file through read-only connections, opened once asked for.
  static std::shared_ptr<InlineBodies> in(std::filesystem::path database);
  ~InlineBodies() override;
  InlineBodies(const InlineBodies&) = delete;
  InlineBodies& operator=(const InlineBodies&) = delete;

  // Whether the body goes into the table rather than a file.
  static bool keepsInline(const SharedBytes& bytes) { return bytes.size() <= largest; }

  // The body kept under the digest, of `size` bytes, read from its row whenever asked for and
  // checked at its first read (one that does not match reads as a failed read, never its bytes).
  SharedBytes kept(const std::string& digest, std::size_t size);
  // The same, read through and checked now (the check command): a failure when it does not match.
  StoreResult<SharedBytes> checked(const std::string& digest, std::size_t size);
  // The bytes were just committed under the digest: every holder reads them from their row from
  // now on, and their memory goes. Bytes this commit wrote are whole; a row found there already
  // (the same digest sent again) is checked at its first read like any other.
  void keep(const SharedBytes& bytes, const std::string& digest, bool written);

  // "service.sqlite/bodies/<digest>", as a failed read reports it.
  std::string placeOf(const std::string& digest) const override;
  // Whether the body hashes to its digest, read through once for this process.
  Reading whole(const std::string& digest, std::size_t size) const override;
  // `count` bytes from `at` of the body, from its row.
  Reading read(const std::string& digest, std::size_t at, std::size_t count, std::uint8_t* out) const override;

 private:
  explicit InlineBodies(std::filesystem::path database);
  bool hashesTo(const std::string& digest, std::size_t size) const;

  const std::filesystem::path database_;
  mutable ConnectionPool<SQLiteConnection> connections_;
  mutable std::mutex lock_;                // of checked_
  mutable std::set<std::string> checked_;  // digests read through and whole, or committed here
};

}  // namespace tallowmere::service
