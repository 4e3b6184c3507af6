#pragma once

#include <cstdint>
#include <string>

#include "core/Service/Wire.hpp"
#include "core/ServiceDouble/tests/DoubleFixture.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"

namespace tallowmere::testing {

// A double with signed-up accounts and the steps of the object store most data tests start from.
class DataTest : public DoubleTest {
 protected:
  struct Person {
    std::string email;
    std::string token;
    base::UUID device;
    base::UUID id;
  };

  Person person(const std::string& email) {
    const ServiceDevice on = device();
    const ServiceSession session = signUp(email, on);
    return Person{email, session.accessToken, on.id, service->account().accountID(email).value_or(base::UUID{})};
  }

  std::string nowText(double secondsAhead = 0) const {
    return Wire::momentText(
        clock.now() + std::chrono::duration_cast<base::Clock::Duration>(std::chrono::duration<double>(secondsAhead)));
  }

  SyncUpload upload(SyncObjectKind kind, const base::UUID& objectID, const base::UUID& recordID, std::int64_t size,
                    std::int64_t baseRevision = 0) const {
    return SyncUpload{kind, objectID, recordID, nowText(), nowText(), "sealed", 1, size, baseRevision};
  }
  SyncUpload details(const base::UUID& record, std::int64_t size, std::int64_t baseRevision = 0) const {
    return upload(SyncObjectKind::details, record, record, size, baseRevision);
  }

  // A storage read that must not fail: what it answers.
  std::optional<base::Bytes> read(const std::string& address) {
    auto answer = service->objects().getObject(address);
    EXPECT_TRUE(answer) << (answer ? "" : refusalText(answer.error()));
    return answer.value_or(std::nullopt);
  }

  // Start, PUT and commit: the revision, or the first refusal.
  ServiceResult<std::int64_t> store(const Person& by, const SyncUpload& what, const base::Bytes& bytes) {
    auto started = service->objects().startUpload(by.token, what);
    if (!started) return std::unexpected(started.error());
    if (auto put = service->objects().putObject(bytes, started->url); !put) return std::unexpected(put.error());
    return service->objects().commitUpload(by.token, started->uploadID);
  }
  // A stored details object of `size` bytes, for tests that need a record to exist.
  std::int64_t storeDetails(const Person& by, const base::UUID& record, std::int64_t baseRevision = 0,
                            const std::string& text = "details") {
    auto revision = store(by, details(record, std::ssize(text), baseRevision), bytes(text));
    EXPECT_TRUE(revision.has_value()) << (revision ? "" : refusalText(revision.error()));
    return revision.value_or(0);
  }
};

}  // namespace tallowmere::testing
