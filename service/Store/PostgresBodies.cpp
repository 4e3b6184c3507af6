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

}  // namespace

std::shared_ptr<PostgresBodies> PostgresBodies::over(std::string connection) {
  return std::shared_ptr<PostgresBodies>(new PostgresBodies(std::move(connection)));
}

PostgresBodies::PostgresBodies(std::string connection) : connection_(std::move(connection)) {}

PostgresBodies::~PostgresBodies() = default;

std::string PostgresBodies::placeOf(const std::string& digest) { return std::string(postgresBodiesTable) + digest; }

// The reads hold the bodies' reader: a holder may outlive the store.
SharedBytes::KeptRead PostgresBodies::reader() {
  return [self = shared_from_this()](const std::string& place, std::size_t at, std::size_t count, std::uint8_t* out) {
    return self->read(place, at, count, out);
  };
}

SharedBytes PostgresBodies::kept(const std::string& digest, std::size_t size) {
  return SharedBytes::keptBy(placeOf(digest), size, reader(),
                             [self = shared_from_this(), digest](const std::string&, std::size_t bytes) {
                               return self->whole(digest, bytes);
                             });
}

StoreResult<SharedBytes> PostgresBodies::checked(const std::string& digest, std::size_t size) {
  if (!hashesTo(digest, size)) return std::unexpected(StoreFailure{"body " + digest + " does not match its digest"});
  return SharedBytes::keptBy(placeOf(digest), size, reader());
}

void PostgresBodies::keep(const SharedBytes& bytes, const std::string& digest, bool written) {
  if (written) {
    std::lock_guard held(lock_);
    checked_.insert(digest);
  }
  bytes.keepBy(placeOf(digest), reader(), [self = shared_from_this(), digest](const std::string&, std::size_t size) {
    return self->whole(digest, size);
  });
}

bool PostgresBodies::whole(const std::string& digest, std::size_t size) {
  {
    std::lock_guard held(lock_);
    if (checked_.contains(digest)) return true;
  }
  return hashesTo(digest, size);
}

bool PostgresBodies::hashesTo(const std::string& digest, std::size_t size) {
  const auto unchecked = SharedBytes::keptBy(placeOf(digest), size, reader());
  // A body that cannot be read through does not hash to its digest either.
  if (stateRows::digestOf(unchecked) != digest) return false;
  std::lock_guard held(lock_);
  checked_.insert(digest);
  return true;
}

bool PostgresBodies::read(const std::string& place, std::size_t at, std::size_t count, std::uint8_t* out) {
  if (!place.starts_with(postgresBodiesTable)) return false;
  const std::string digest = place.substr(postgresBodiesTable.size());
  auto database = takeConnection();
  if (!database) return false;
  bool read = true;
  for (std::size_t done = 0; read && done < count; done += window)
    read = readWindow(*database, digest, at + done, std::min(window, count - done), out + done);
  giveBack(std::move(database));
  return read;
}

bool PostgresBodies::readWindow(PostgresConnection& database, const std::string& digest, std::size_t at,
                                std::size_t count, std::uint8_t* out) {
  const std::string from = std::to_string(at + 1);
  const std::string asked = std::to_string(count);
  for (int attempt = 0; attempt < 2; ++attempt) {
    auto answer = database.run(postgresBodiesWindow, {digest, from, asked});
    if (answer) {
      // A row gone, or shorter than its size, is a read that failed.
      if (answer->count() != 1 || answer->at(0, 0).size() != count) return false;
      std::memcpy(out, answer->at(0, 0).data(), count);
      return true;
    }
    if (database.standing() || !database.reconnect()) return false;
  }
  return false;
}

std::unique_ptr<PostgresConnection> PostgresBodies::takeConnection() {
  std::unique_lock held(lock_);
  freed_.wait(held, [&] { return !idle_.empty() || open_ < mostConnections; });
  if (!idle_.empty()) {
    auto database = std::move(idle_.back());
    idle_.pop_back();
    return database;
  }
  ++open_;
  held.unlock();
  auto opened = PostgresConnection::open(connection_, "tallowmere-service");
  if (opened) return std::move(*opened);
  held.lock();
  --open_;
  freed_.notify_one();
  return nullptr;
}

void PostgresBodies::giveBack(std::unique_ptr<PostgresConnection> connection) {
  {
    std::lock_guard held(lock_);
    idle_.push_back(std::move(connection));
  }
  freed_.notify_one();
}

}  // namespace tallowmere::service
