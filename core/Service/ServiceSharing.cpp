#include "core/Service/ServiceSharing.hpp"

namespace tallowmere {

namespace {
template <typename... Ts>
struct SharingChangePaths : Ts... {
  using Ts::operator()...;
};
template <typename... Ts>
SharingChangePaths(Ts...) -> SharingChangePaths<Ts...>;
}  // namespace

std::string_view SharingChange::path() const {
  return std::visit(SharingChangePaths{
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
