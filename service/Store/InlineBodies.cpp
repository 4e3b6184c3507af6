/*
 * Serves bodies stored as blobs in an SQLite table, found by digest and read a stretch at a time
 * over pooled connections. A digest joins a locked set once its bytes hash to it, or when keep is
 * told they are written, and whole then answers from that set without reading again.
 */
#include "service/Store/InlineBodies.hpp"

#include <cstring>

#include "core/SQLite/SQLiteConnection.hpp"
#include "service/Store/StateRows.hpp"

namespace tallowmere::service {

namespace {

// One stretch of a body's row (`substr` of a blob counts bytes, from 1).
constexpr const char* inlineBodiesWindow = "SELECT substr(bytes, ?, ?) FROM bodies WHERE digest = ?";

// The bytes of a body as they lie, unchecked: what its check reads through.
struct InlineBodiesAsTheyLie final : SharedBytes::Keeper {
  explicit InlineBodiesAsTheyLie(std::shared_ptr<const InlineBodies> from) : bodies(std::move(from)) {}
  std::string placeOf(const std::string& digest) const override { return bodies->placeOf(digest); }
  // Must not lead back to InlineBodies::whole, which would start the same check again from within
  // it.
  Reading whole(const std::string&, std::size_t) const override { return Reading::done; }
  Reading read(const std::string& digest, std::size_t at, std::size_t count, std::uint8_t* out) const override {
    return bodies->read(digest, at, count, out);
  }
  std::shared_ptr<const InlineBodies> bodies;
};

}  // namespace

std::shared_ptr<InlineBodies> InlineBodies::in(std::filesystem::path database) {
  return std::shared_ptr<InlineBodies>(new InlineBodies(std::move(database)));
}

InlineBodies::InlineBodies(std::filesystem::path database)
    : database_(std::move(database)), connections_(mostConnections, [path = database_.string()] {
        auto opened = SQLiteConnection::open(path, true);
        // A failed open becomes null, which take passes on, so read answers unreadable.
        return opened ? std::move(*opened) : nullptr;
      }) {}

InlineBodies::~InlineBodies() = default;

// Names a row, not a file: read goes by the digest alone.
std::string InlineBodies::placeOf(const std::string& digest) const { return (database_ / "bodies" / digest).string(); }

// Reads nothing, so a missing or altered body shows only later; checked hashes it first.
SharedBytes InlineBodies::kept(const std::string& digest, std::size_t size) {
  return SharedBytes::keptBy(shared_from_this(), digest, size);
}

StoreResult<SharedBytes> InlineBodies::checked(const std::string& digest, std::size_t size) {
  if (!hashesTo(digest, size)) return std::unexpected(StoreFailure{"body " + digest + " does not match its digest"});
  return SharedBytes::keptBy(shared_from_this(), digest, size);
}

void InlineBodies::keep(const SharedBytes& bytes, const std::string& digest, bool written) {
  if (written) {
    std::lock_guard held(lock_);
    checked_.insert(digest);
  }
  bytes.keepBy(shared_from_this(), digest);
}

InlineBodies::Reading InlineBodies::whole(const std::string& digest, std::size_t size) const {
  {
    // Let go before hashesTo, which takes the same lock to record its result. Two threads may
    // therefore hash one body at once, and the second insert changes nothing.
    std::lock_guard held(lock_);
    if (checked_.contains(digest)) return Reading::done;
  }
  return hashesTo(digest, size) ? Reading::done : Reading::unreadable;
}

bool InlineBodies::hashesTo(const std::string& digest, std::size_t size) const {
  const auto asTheyLie = SharedBytes::keptBy(std::make_shared<InlineBodiesAsTheyLie>(shared_from_this()), digest, size);
  // A mismatch is not remembered, so the next call hashes again.
  if (stateRows::digestOf(asTheyLie) != digest) return false;
  std::lock_guard held(lock_);
  checked_.insert(digest);
  return true;
}

InlineBodies::Reading InlineBodies::read(const std::string& digest, std::size_t at, std::size_t count,
                                         std::uint8_t* out) const {
  auto database = connections_.take();
  if (!database) return Reading::unreadable;
  bool got = false;
  auto read =
      database->each(inlineBodiesWindow, {static_cast<std::int64_t>(at) + 1, static_cast<std::int64_t>(count), digest},
                     [&](const SQLiteRow& row) {
                       // A row gone, or shorter than its size, is a read that failed.
                       const auto bytes = row[0].blob();
                       // substr cuts short at the blob's end: 4 bytes asked from offset 8 of a
                       // 10-byte body bind 9 and 4, give 2, and leave got false.
                       if (!bytes || bytes->size() != count) return;
                       if (count != 0) std::memcpy(out, bytes->data(), count);
                       got = true;
                     });
  // Given back even when the query failed, or its place would stay taken and later readers could
  // wait forever.
  connections_.giveBack(std::move(database));
  return read && got ? Reading::done : Reading::unreadable;
}

}  // namespace tallowmere::service
