#include "service/Store/PostgresBodies.hpp"

#include <algorithm>
#include <cstring>

#include "service/Store/PostgresConnection.hpp"
#include "service/Store/StateRows.hpp"

namespace tallowmere::service {

namespace {

constexpr std::string_view postgresBodiesTable = "service_bodies/";

// One window of a body's row: the server sends that stretch alone (`substring` counts from 1).
constexpr const char* postgresBodiesWindow =
    "SELECT substring(bytes FROM $2::text::integer FOR $3::text::integer) FROM service_bodies WHERE digest = $1";

// The bytes of a body as they lie, unchecked: what its check reads through.
struct PostgresBodiesAsTheyLie final : SharedBytes::Keeper {
  explicit PostgresBodiesAsTheyLie(std::shared_ptr<const PostgresBodies> from) : bodies(std::move(from)) {}
  std::string placeOf(const std::string& digest) const override { return bodies->placeOf(digest); }
  Reading whole(const std::string&, std::size_t) const override { return Reading::done; }
  Reading read(const std::string& digest, std::size_t at, std::size_t count, std::uint8_t* out) const override {
    return bodies->read(digest, at, count, out);
  }
  std::shared_ptr<const PostgresBodies> bodies;
};

}  // namespace

std::shared_ptr<PostgresBodies> PostgresBodies::over(std::string connection) {
  return std::shared_ptr<PostgresBodies>(new PostgresBodies(std::move(connection)));
}

PostgresBodies::PostgresBodies(std::string connection)
    : connection_(std::move(connection)), connections_(mostConnections, [address = connection_] {
        auto opened = PostgresConnection::open(address, "tallowmere-service");
        return opened ? std::move(*opened) : nullptr;
      }) {}

PostgresBodies::~PostgresBodies() = default;

std::string PostgresBodies::placeOf(const std::string& digest) const {
  return std::string(postgresBodiesTable) + digest;
}

SharedBytes PostgresBodies::kept(const std::string& digest, std::size_t size) {
  return SharedBytes::keptBy(shared_from_this(), digest, size);
}

StoreResult<SharedBytes> PostgresBodies::checked(const std::string& digest, std::size_t size) {
  switch (hashesTo(digest, size)) {
    case Reading::done:
      return SharedBytes::keptBy(shared_from_this(), digest, size);
    case Reading::outOfReach:
      return std::unexpected(StoreFailure{"body " + digest + " cannot be read: the database cannot be reached"});
    case Reading::unreadable:
      break;
  }
  return std::unexpected(StoreFailure{"body " + digest + " does not match its digest"});
}

void PostgresBodies::keep(const SharedBytes& bytes, const std::string& digest, bool written) {
  if (written) {
    std::lock_guard held(lock_);
    checked_.insert(digest);
  }
  bytes.keepBy(shared_from_this(), digest);
}

PostgresBodies::Reading PostgresBodies::whole(const std::string& digest, std::size_t size) const {
  {
    std::lock_guard held(lock_);
    if (checked_.contains(digest)) return Reading::done;
  }
  return hashesTo(digest, size);
}

PostgresBodies::Reading PostgresBodies::hashesTo(const std::string& digest, std::size_t size) const {
  const auto asTheyLie =
      SharedBytes::keptBy(std::make_shared<PostgresBodiesAsTheyLie>(shared_from_this()), digest, size);
  const auto outOfReachBefore = SharedBytes::failedReadsOnThisThread().outOfReach;
  const bool matches = stateRows::digestOf(asTheyLie) == digest;
  // A body not read through for want of the database says nothing of its bytes; one that could
  // not be read otherwise does not hash to its digest either.
  if (SharedBytes::failedReadsOnThisThread().outOfReach != outOfReachBefore) return Reading::outOfReach;
  if (!matches) return Reading::unreadable;
  std::lock_guard held(lock_);
  checked_.insert(digest);
  return Reading::done;
}

PostgresBodies::Reading PostgresBodies::read(const std::string& digest, std::size_t at, std::size_t count,
                                             std::uint8_t* out) const {
  auto database = connections_.take();
  if (!database) return Reading::outOfReach;
  auto read = Reading::done;
  for (std::size_t done = 0; read == Reading::done && done < count; done += window)
    read = readWindow(*database, digest, at + done, std::min(window, count - done), out + done);
  connections_.giveBack(std::move(database));
  return read;
}

PostgresBodies::Reading PostgresBodies::readWindow(PostgresConnection& database, const std::string& digest,
                                                   std::size_t at, std::size_t count, std::uint8_t* out) {
  const std::string from = std::to_string(at + 1);
  const std::string asked = std::to_string(count);
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto answer = database.run(postgresBodiesWindow, {digest, from, asked});
    if (answer) {
      // A row gone, or shorter than its size, is a read that failed.
      if (answer->count() != 1 || answer->at(0, 0).size() != count) return Reading::unreadable;
      std::memcpy(out, answer->at(0, 0).data(), count);
      return Reading::done;
    }
    // A statement refused on a connection that stands is about the body; a connection that broke
    // and cannot be made again is the database out of reach.
    if (database.standing()) return Reading::unreadable;
    if (!database.reconnect()) return Reading::outOfReach;
  }
  return Reading::outOfReach;
}

}  // namespace tallowmere::service
