#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "service/Store/ConnectionPool.hpp"
#include "service/Store/ServiceStore.hpp"

namespace tallowmere::service {

class PostgresConnection;

// The bodies a PostgreSQL store keeps in its table service_bodies, never held in the service's
// memory: each is read from its row a window at a time (`substring` of the bytea, which the table
// keeps uncompressed and out of line, so that a window reads only its own stretch), on
// connections of these reads' own, so that reads never wait behind a commit. A body is checked
// against its digest before its first read in this process (read through in windows and hashed),
// as a folder of bodies checks a file; a body this process committed is whole already.
class PostgresBodies final : public SharedBytes::Keeper, public std::enable_shared_from_this<PostgresBodies> {
 public:
  // The most bytes one read asks the server for: a longer read is made of several.
  static constexpr std::size_t window = 1 << 20;
  // Connections kept at most for reads at once: more readers wait for one.
  static constexpr std::size_t mostConnections = 4;

  // Reads over connections made with this libpq connection string or URL, once asked for.
  static std::shared_ptr<PostgresBodies> over(std::string connection);
  ~PostgresBodies() override;
  PostgresBodies(const PostgresBodies&) = delete;
  PostgresBodies& operator=(const PostgresBodies&) = delete;

  // The body kept under the digest, of `size` bytes, read from its row whenever asked for and
  // checked at its first read (one that does not match reads as a failed read, never its bytes).
  SharedBytes kept(const std::string& digest, std::size_t size);
  // The same, read through and checked now (the check command): a failure when it does not match.
  StoreResult<SharedBytes> checked(const std::string& digest, std::size_t size);
  // The bytes were just committed under the digest: every holder reads them from their row from
  // now on, and their memory goes. Bytes this commit wrote are whole; a row found there already
  // (the same digest sent again) is checked at its first read like any other.
  void keep(const SharedBytes& bytes, const std::string& digest, bool written);

  // "service_bodies/<digest>", as a failed read reports it.
  std::string placeOf(const std::string& digest) const override;
  // Whether the body hashes to its digest, read through once for this process (out of reach when
  // the database could not be reached to read it).
  Reading whole(const std::string& digest, std::size_t size) const override;
  // `count` bytes from `at` of the body, window by window: out of reach when no connection can be
  // made, or a broken one made again.
  Reading read(const std::string& digest, std::size_t at, std::size_t count, std::uint8_t* out) const override;

 private:
  explicit PostgresBodies(std::string connection);
  Reading hashesTo(const std::string& digest, std::size_t size) const;
  // One window of the body into `out`, on a connection made again once should the server have ended it.
  static Reading readWindow(PostgresConnection& database, const std::string& digest, std::size_t at, std::size_t count,
                            std::uint8_t* out);

  const std::string connection_;
  mutable ConnectionPool<PostgresConnection> connections_;
  mutable std::mutex lock_;                // of checked_
  mutable std::set<std::string> checked_;  // digests read through and whole, or committed here
};

}  // namespace tallowmere::service
