#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "service/Program/ServiceConfig.hpp"
#include "service/Store/ServiceStore.hpp"

namespace tallowmere::service {

// The store the configuration chooses, and where it keeps the rows and bodies in words for the log
// (a database named without its password).
struct ChosenStore {
  std::unique_ptr<ServiceStore> store;
  std::string where;
};

// The SQLite store in the data folder unless the configuration names a database; a connection
// string with a password in it needs service.json private (0600). The failure says why, never
// quoting the connection string.
std::expected<ChosenStore, std::string> openConfiguredStore(const ServiceConfig& config,
                                                            const std::filesystem::path& folder);

}  // namespace tallowmere::service
