/*
 * Splits the query or fragment off the address, joins the paths, then puts it back.
 */
#include "base/AddressPath.hpp"

namespace base {

std::string appendingPath(std::string_view base, std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  const auto schemeEnd = base.find("://");
  const auto searchFrom = schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3;
  const auto tailAt = base.find_first_of("?#", searchFrom);
  // "h/a?k=1" with "/v1" gives the head "h/a", and in the end "h/a/v1?k=1".
  const auto head = base.substr(0, tailAt);
  const auto tail = tailAt == std::string_view::npos ? std::string_view{} : base.substr(tailAt);
  std::string joined(head);
  if (!joined.ends_with('/')) joined += '/';
  joined += path;
  joined += tail;
  return joined;
}

}  // namespace base
