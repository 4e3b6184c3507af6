#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/ServiceRules/ServiceRules.hpp"
#include "service/Store/ServiceRows.hpp"

namespace tallowmere::service {

// The service's tables as kept rows, one row per record (an account, a session, a stored object,
// a part of a recording upload, …), so that a change writes only the records it touched. Bodies
// (objects, recording parts, share parts, report attachments) are named by their digest in the
// row and kept beside it. What exists only for tests or only for a while (the request log, storage
// addresses other than those of recording parts, the list of recent bodies) is not kept.
namespace stateRows {

using Tables = ServiceRules::Snapshot;

// The rows and bodies that turn `before` into `after`.
ServiceChange changes(const Tables& before, const Tables& after);

// The tables the rows hold, each body read through `body`, and the digests the rows name; the
// first row that does not read (or whose body is missing) is the failure, named by its table and key.
using BodyReader = std::function<std::optional<SharedBytes>(const std::string& digest)>;
struct Loaded {
  Tables tables;
  std::set<std::string> bodies;
};
std::expected<Loaded, std::string> tables(const std::vector<ServiceRow>& rows, const BodyReader& body);

// The lower-case hex SHA-256 of the bytes.
std::string digestOf(const SharedBytes& bytes);
// The same, taken from the name of the body file the bytes are kept in when they are (the store
// names each by its digest), so that bytes kept already are not read again to be named.
std::string keptDigestOf(const SharedBytes& bytes);

}  // namespace stateRows

}  // namespace tallowmere::service
