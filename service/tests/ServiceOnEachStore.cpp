/*
 * Empties the test program's shared PostgreSQL database and points a service at it through its
 * service.json members, so it has to be called before the service first starts.
 */
#include "service/tests/ServiceOnEachStore.hpp"

#include "service/tests/PostgresServer.hpp"

namespace tallowmere::service::testing {

std::expected<std::string, std::string> serveOnEmptiedDatabase(ServiceProcess& service) {
  auto server = PostgresServer::shared();
  if (!server) return std::unexpected(server.error());
  (*server)->emptyDatabase();
  std::string connection = (*server)->socketConnection();
  // This replaces members set earlier; a case adds its own afterwards.
  service.configMembers = "\"database\": \"" + connection + "\"";
  return connection;
}

}  // namespace tallowmere::service::testing
