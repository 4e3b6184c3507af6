#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "service/tests/PostgresExchangeCounter.hpp"
#include "service/tests/PostgresServer.hpp"
#include "service/tests/ServiceProcess.hpp"

namespace tallowmere::service::testing {

// A test of the service program on the shared private PostgreSQL, its database emptied first, with
// every exchange between them counted (`PostgresExchangeCounter`).
class CountedPostgresService : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-counted-postgres-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root = pattern;
    auto server = PostgresServer::shared();
    ASSERT_TRUE(server) << server.error();
    (*server)->emptyDatabase();
    serverConnection = (*server)->socketConnection();
    counter = std::make_unique<PostgresExchangeCounter>(root, serverConnection);
    service = std::make_unique<ServiceProcess>(root / "data");
    service->configMembers = "\"database\": \"" + counter->connection() + "\"";
    ASSERT_TRUE(service->start()) << service->failure;
  }
  void TearDown() override {
    service.reset();
    counter.reset();
    std::filesystem::remove_all(root);
  }

  std::filesystem::path root;
  // The server's own connection string, past the counter.
  std::string serverConnection;
  std::unique_ptr<PostgresExchangeCounter> counter;
  std::unique_ptr<ServiceProcess> service;
};

}  // namespace tallowmere::service::testing
