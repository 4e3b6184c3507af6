#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "service/Program/ServiceConfig.hpp"
#include "service/Store/DataFolderLock.hpp"
#include "service/Store/ServiceStore.hpp"

namespace tallowmere::service {

// The store the configuration chooses, and where it keeps the rows and bodies in words for the log
// (a database named without its password).
struct ChosenStore {
  std::unique_ptr<ServiceStore> store;
  std::string where;
  // The lock on `sharedBodies`, held as long as the store is kept: one service keeps a folder of
  // bodies (the data folder's own lock is the program's, taken before the configuration is read).
  std::optional<DataFolderLock> bodiesLock;
};

// The SQLite store in the data folder unless the configuration names a database; a connection
// string with a password in it needs service.json private (0600). A database not up yet is waited
// for as long as `databaseWaitSeconds` says, each try told to `waiting` (false: wait no more). The
// failure says why, never quoting the connection string.
std::expected<ChosenStore, std::string> openConfiguredStore(
    const ServiceConfig& config, const std::filesystem::path& folder,
    const std::function<bool(const std::string&)>& waiting = nullptr);

}  // namespace tallowmere::service
