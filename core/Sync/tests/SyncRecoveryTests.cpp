// Sync over a network that loses requests: how soon the records reach the service, counted on the
// loop's own clock.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <numeric>
#include <string_view>

#include "core/Sync/tests/SteppedSleeper.hpp"
#include "core/Sync/tests/TwoComputers.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere::synctest {
namespace {

// The objects of a service behind a network that loses requests. By default it loses every other
// one: of those, every other never reaches the service, the rest reach it and lose their answer
// on the way back. `losing` replaces the rule: given the call's name and number, whether it is lost.
class LossyObjects final : public ObjectService {
 public:
  explicit LossyObjects(ObjectService& inner) : inner_(inner) {}
  std::function<bool(const char* call, std::int64_t number)> losing;

  ServiceResult<StartedUpload> startUpload(const std::string& token, const SyncUpload& upload) override {
    return through("start", [&] { return inner_.startUpload(token, upload); });
  }
  ServiceResult<std::int64_t> commitUpload(const std::string& token, const base::UUID& uploadID) override {
    return through("commit", [&] { return inner_.commitUpload(token, uploadID); });
  }
  ServiceResult<std::int64_t> tombstone(const std::string& token, SyncObjectKind kind, const base::UUID& objectID,
                                        const base::UUID& recordID, std::int64_t baseRevision,
                                        const std::string& deletedAt, const std::optional<base::Bytes>& seal,
                                        const std::vector<ShareDeletionSeal>& shareSeals) override {
    return through("tombstone", [&] {
      return inner_.tombstone(token, kind, objectID, recordID, baseRevision, deletedAt, seal, shareSeals);
    });
  }
  ServiceResult<std::int64_t> sealDeletion(const std::string& token, SyncObjectKind kind, const base::UUID& objectID,
                                           const base::Bytes& seal, const std::string& deletedAt) override {
    return through("seal", [&] { return inner_.sealDeletion(token, kind, objectID, seal, deletedAt); });
  }
  ServiceResult<SyncObjectRow> object(const std::string& token, SyncObjectKind kind,
                                      const base::UUID& objectID) override {
    return through("object", [&] { return inner_.object(token, kind, objectID); });
  }
  ServiceResult<SyncChangesPage> changes(const std::string& token, std::int64_t after, std::int64_t limit) override {
    return through("changes", [&] { return inner_.changes(token, after, limit); });
  }
  ServiceDone putObject(const base::Bytes& bytes, const std::string& url) override {
    return through("put", [&] { return inner_.putObject(bytes, url); });
  }
  ServiceResult<std::optional<base::Bytes>> getObject(const std::string& url) override {
    return through("get", [&] { return inner_.getObject(url); });
  }
  ServiceResult<std::optional<base::Bytes>> getObjectUpTo(const std::string& url, std::int64_t mostBytes) override {
    return through("get", [&] { return inner_.getObjectUpTo(url, mostBytes); });
  }

  std::int64_t lost() const { return lost_; }

 private:
  template <typename Call>
  auto through(const char* name, Call&& call) -> decltype(call()) {
    const auto number = taken_++;
    const bool lose = losing ? losing(name, number) : number % 2 == 1;
    if (!lose) return call();
    ++lost_;
    if (number % 4 == 1) return std::unexpected(ServiceError(ServiceUnreachable{}));
    (void)call();
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }

  ObjectService& inner_;
  std::atomic<std::int64_t> taken_{0};
  std::atomic<std::int64_t> lost_{0};
};

class LossyService final : public ServiceClient {
 public:
  explicit LossyService(std::shared_ptr<ServiceClient> inner) : inner_(std::move(inner)), objects_(inner_->objects()) {}
  ObjectService& objects() override { return objects_; }
  std::optional<std::string> transcriptionBaseURL() const override { return inner_->transcriptionBaseURL(); }
  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>& tag) override {
    return inner_->configuration(tag);
  }
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string& token) override {
    return inner_->transcriptionAllowance(token);
  }
  LossyObjects& lossy() { return objects_; }

 private:
  std::shared_ptr<ServiceClient> inner_;
  LossyObjects objects_;
};

class SyncRecoveryTest : public TwoComputersTest {
 protected:
  // Runs A's loop over the lossy service, moving the loop's clock through each wait it sleeps,
  // until a pass leaves nothing to send or `turns` waits have passed; answers the waits.
  std::vector<double> waitsOverLossyNetwork(LossyService& lossy, int turns = 500,
                                            const std::function<void(int turn)>& beforeWait = {}) {
    auto sleeper = std::make_shared<SteppedSleeper>();
    std::atomic<bool> upToDate{false};
    auto setup = setupFor(a);
    setup.service = std::shared_ptr<ServiceClient>(std::shared_ptr<ServiceClient>{}, &lossy);
    setup.sleeper = sleeper;
    setup.random = [] { return 0.0; };
    setup.status = [&](const SyncStatus& status) {
      if (std::holds_alternative<SyncStatus::UpToDate>(status.value)) upToDate = true;
    };
    a.engine = std::make_unique<SyncEngine>(std::move(setup));
    a.engine->start();
    std::vector<double> waits;
    for (int turn = 0; turn < turns; ++turn) {
      // The pass has ended and its wait is armed: the status it reported is in.
      if (!testsupport::eventually([&] {
            auto pending = sleeper->pendingSeconds();
            return pending.size() == 1 && pending.front() > 0;
          }))
        break;
      if (upToDate && a.engine->counts().pendingUploads == 0) break;
      waits.push_back(sleeper->pendingSeconds().front());
      if (beforeWait) beforeWait(turn);
      sleeper->advanceSeconds(waits.back());
    }
    a.engine->stop();
    a.engine.reset();
    return waits;
  }
  static double total(const std::vector<double>& waits) { return std::accumulate(waits.begin(), waits.end(), 0.0); }
};

TEST_F(SyncRecoveryTest, APassThatMovedSomethingBeforeFailingDoesNotBackOff) {
  for (int n = 1; n <= 3; ++n) a.makeRecord(n, 1'700'000'100 + n);
  LossyService lossy(service);
  // The network is gone for the first pass; in the second it carries one upload and goes again.
  std::atomic<int> phase{0};
  std::atomic<bool> committed{false};
  lossy.lossy().losing = [&](const char* call, std::int64_t) {
    if (phase != 1 || committed) return true;
    if (std::string_view(call) == "commit") committed = true;
    return false;
  };
  const auto waits = waitsOverLossyNetwork(lossy, 3, [&](int turn) { phase = turn + 1; });
  // Nothing moved, then one upload moved (no doubling after it), then nothing again.
  EXPECT_EQ(waits, (std::vector<double>{5, 5, 10}));
  EXPECT_TRUE(committed);
}

TEST_F(SyncRecoveryTest, TwentyRecordsReachTheServiceWithinTwoMinutesWhenEveryOtherRequestIsLost) {
  for (int n = 1; n <= 20; ++n) a.makeRecord(n, 1'700'000'100 + n);
  LossyService lossy(service);
  const double waited = total(waitsOverLossyNetwork(lossy));
  EXPECT_LT(waited, 120);
  EXPECT_GT(lossy.lossy().lost(), 20);  // the network really did lose half of what was asked
  std::printf("[ figures ] 20 records sent after %.0f s of waits, %lld requests lost\n", waited,
              static_cast<long long>(lossy.lossy().lost()));

  // Everything arrived once: B receives each record's details and transcript, with no copy beside.
  auto received = b.pass();
  ASSERT_TRUE(received);
  EXPECT_EQ(received->received, 40);
  EXPECT_EQ(received->conflictsKept, 0);
  for (int n = 1; n <= 20; ++n) EXPECT_TRUE(b.store->record(syncID(n))) << n;
}

}  // namespace
}  // namespace tallowmere::synctest
