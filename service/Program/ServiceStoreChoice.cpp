#include "service/Program/ServiceStoreChoice.hpp"

#include "service/Program/PrivateFile.hpp"
#include "service/Store/PostgresConnection.hpp"
#include "service/Store/PostgresServiceStore.hpp"
#include "service/Store/SQLiteServiceStore.hpp"

namespace tallowmere::service {

std::expected<ChosenStore, std::string> openConfiguredStore(const ServiceConfig& config,
                                                            const std::filesystem::path& folder) {
  if (!config.database) {
    auto store = SQLiteServiceStore::open(folder);
    if (!store) return std::unexpected(store.error().reason);
    return ChosenStore{std::move(*store),
                       (folder / "service.sqlite").string() + ", bodies in " + (folder / "bodies").string()};
  }
  auto described = describePostgresConnection(*config.database);
  if (!described) return std::unexpected(described.error());
  // A password in the connection string is a secret in service.json, which must then be private.
  if (postgresConnectionHasPassword(*config.database)) {
    if (auto checked = checkPrivateFile(folder / "service.json"); !checked) return std::unexpected(checked.error());
  }
  auto store = PostgresServiceStore::open({*config.database, config.sharedBodies});
  if (!store) return std::unexpected(store.error().reason);
  return ChosenStore{std::move(*store), "PostgreSQL (" + *described + "), bodies in " +
                                            (config.sharedBodies ? config.sharedBodies->string() : "the database")};
}

}  // namespace tallowmere::service
