/*
 * Opens the store that `config.database` selects, SQLite in the data folder or PostgreSQL, and
 * pairs it with a description for the log. On the PostgreSQL path the connection string, the
 * privacy of service.json and the shared folder are settled before the store is opened, so a
 * refusal there comes without waiting for a server.
 */
#include "service/Program/ServiceStoreChoice.hpp"

#include "service/Program/PrivateFile.hpp"
#include "service/Store/PostgresConnection.hpp"
#include "service/Store/PostgresServiceStore.hpp"
#include "service/Store/PrivateFolder.hpp"
#include "service/Store/SQLiteServiceStore.hpp"

namespace tallowmere::service {

std::expected<ChosenStore, std::string> openConfiguredStore(const ServiceConfig& config,
                                                            const std::filesystem::path& folder,
                                                            const std::function<bool(const std::string&)>& waiting) {
  // Without a database, `sharedBodies`, the wait and `waiting` play no part, and no lock is taken
  // here: `bodiesLock` stays empty.
  if (!config.database) {
    auto store = SQLiteServiceStore::open(folder);
    if (!store) return std::unexpected(store.error().reason);
    return ChosenStore{std::move(*store),
                       (folder / "service.sqlite").string() + ", bodies in " + (folder / "bodies").string(),
                       std::nullopt};
  }
  auto described = describePostgresConnection(*config.database);
  if (!described) return std::unexpected(described.error());
  // A password in the connection string is a secret in service.json, which must then be private.
  if (postgresConnectionHasPassword(*config.database)) {
    if (auto checked = checkPrivateFile(folder / "service.json"); !checked) return std::unexpected(checked.error());
  }
  // The shared folder's lock comes before the store reads it, let alone removes a body from it.
  std::optional<DataFolderLock> bodiesLock;
  if (config.sharedBodies) {
    // Made first, so that there is a folder to lock.
    if (auto made = makePrivateFolder(*config.sharedBodies); !made) return std::unexpected(made.error());
    auto locked = DataFolderLock::take(*config.sharedBodies);
    if (!locked) return std::unexpected(locked.error().reason);
    // Kept in a local until the store is open: a failed open destroys it on return, and a
    // successful one hands it to the caller.
    bodiesLock = std::move(*locked);
  }
  PostgresServiceStore::Settings settings;
  settings.connection = *config.database;
  settings.sharedBodies = config.sharedBodies;
  settings.reachWait = std::chrono::seconds(config.databaseWaitSeconds);
  settings.waiting = waiting;
  auto store = PostgresServiceStore::open(settings);
  if (!store) return std::unexpected(store.error().reason);
  // The caller must keep this object even after moving `store` out of it, since the lock stays
  // behind. In main it is declared before the KeptService and so outlives it.
  return ChosenStore{std::move(*store),
                     "PostgreSQL (" + *described + "), bodies in " +
                         (config.sharedBodies ? config.sharedBodies->string() : "the database"),
                     std::move(bodiesLock)};
}

}  // namespace tallowmere::service
