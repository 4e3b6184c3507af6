/*
 * Maps the alternative a change holds to its path segment, so the variant alone decides which
 * address is used.
 */
#include "core/Service/ServiceSharing.hpp"

#include "base/Overloaded.hpp"

namespace tallowmere {

std::string_view SharingChange::path() const {
  // There is no catch-all, so a new alternative fails to compile until it gets a word here. The
  // views point at literals and outlive the change.
  return std::visit(base::Overloaded{
                        [](const Agree&) { return std::string_view("agree"); },
                        [](const Ack&) { return std::string_view("ack"); },
                        [](const Stop&) { return std::string_view("stop"); },
                        [](const Decline&) { return std::string_view("decline"); },
                        [](const Pause&) { return std::string_view("pause"); },
                        [](const Resume&) { return std::string_view("resume"); },
                    },
                    change);
}

}  // namespace tallowmere
