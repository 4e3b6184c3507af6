// The library's sharing read on every redraw of a library of 10,000 records, 3,000 people (200 of
// them pinned partners) and 2,000 shares: a record's share facts and the partner list, first read
// from the store and then from the sharing cache, beside a plain copy of the same cached vectors.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "bench/LibraryBenchSupport.hpp"
#include "core/Library/LibraryModel.hpp"
#include "core/Library/LibrarySharing.hpp"
#include "core/Library/LibrarySharingApp.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "core/Store/StoreLog.hpp"

namespace {

using namespace tallowmere;
using librarybench::numbered;

constexpr int shareCount = 2'000;
constexpr int partnerCount = 200;

// Drops every line it is handed, so logging adds next to nothing to the measured reads.
struct SharingBenchStoreLog final : StoreLog {
  void record(const StoreLogLine&) override {}
};

// Answers from plain fields that sharedLibrary fills before a model is attached. The revision is a
// constant, so a later change to the agreements would not show in it.
struct BenchSharingApp final : LibrarySharingApp {
  std::shared_ptr<RecordStore> recordStore() const override { return store; }
  const std::vector<SharingAgreement>& sharingAgreements() const override { return agreements; }
  std::int64_t sharingAgreementsRevision() const override { return 1; }
  const std::map<base::UUID, base::UUID>& receivedFrom() const override { return senders; }
  std::shared_ptr<LibrarySharesPass> sharesPass() const override { return nullptr; }
  // The callback is dropped and an empty observation returned: nothing here ever announces a
  // change in sharing.
  base::Observation observeSharing(std::function<void()>) override { return {}; }

  std::shared_ptr<RecordStore> store;
  std::vector<SharingAgreement> agreements;
  std::map<base::UUID, base::UUID> senders;
};

// The bench library's records and people in a store of their own, with the partners pinned, one
// agreement each, and the shares spread over every fifth record.
std::shared_ptr<BenchSharingApp> sharedLibrary(const RecordStoreSnapshot& snapshot) {
  auto folder = bench::runFolder("tallowmere-library-sharing-bench");
  auto opening = RecordStore::open(folder / "record-store.sqlite", numbered(9, 1),
                                   std::make_shared<SharingBenchStoreLog>(), std::make_shared<base::ManualClock>());
  auto sharing = std::make_shared<BenchSharingApp>();
  // std::get throws std::bad_variant_access when the opening has any other outcome, so the
  // benchmarks cannot run on without a store.
  sharing->store = std::get<RecordStore::Ready>(opening).store;
  const marlowgate::Timestamp at{1'790'000'000'000, 3600};
  sharing->store->write([&](SQLiteConnection& db) -> SQLResult<bool> {
    // Each row is a copy, so the stamps set here leave the snapshot that the model reads
    // untouched.
    for (auto row : snapshot.records) {
      row.createdAt = row.updatedAt = row.detailsUpdatedAt = at;
      if (auto done = RecordRows::insertRecord(db, row); !done) return std::unexpected(done.error());
    }
    for (auto person : snapshot.people) {
      person.createdAt = person.updatedAt = at;
      person.nameKey = person.name;
      if (auto done = RecordRows::insertPerson(db, person); !done) return std::unexpected(done.error());
    }
    return false;
  });
  // Counts from 1. The same account, numbered(7, n), goes into the store's sharing for person n
  // and into the agreement, which ties the two together.
  for (int n = 1; n <= partnerCount; ++n) {
    const auto account = numbered(7, n);
    sharing->store->shares().setSharing(PersonSharing{account, "key", at, SharingState::on, std::nullopt},
                                        numbered(2, n), at);
    SharingAgreement agreement;
    agreement.id = numbered(8, n);
    agreement.accountID = account;
    // Every third agreement is only asked for: 66 of the 200, with the other 134 on.
    agreement.state = n % 3 ? SharingState::on : SharingState::asked;
    sharing->agreements.push_back(agreement);
  }
  for (int n = 0; n < shareCount; ++n) {
    ShareRow share;
    share.id = numbered(6, n);
    // Share 1 falls on record 5 and share 1,999 on record 9,995. With 2,000 shares no record gets
    // two; a larger shareCount would wrap round and start again at record 0.
    share.recordID = numbered(1, (n % 2'000) * 5);
    // Share 0 goes to person 1, share 199 to person 200 and share 200 to person 1 again, which
    // makes ten shares for each partner.
    share.personID = numbered(2, 1 + n % partnerCount);
    // As partnerCount is even, a partner's shares are all of one kind: links for odd-numbered
    // people, standing shares for even ones.
    share.kind = n % 2 ? ShareKind::standing : ShareKind::link;
    share.state = ShareState::sent;
    share.createdAt = at;
    share.sentAt = at;
    sharing->store->shares().putShare(share, at);
  }
  return sharing;
}

// The record whose facts pane is drawn: one with a share.
const base::UUID sharedOpenRecord = numbered(1, 5);

// The order of the members matters: app is made from main, and sharing from app's snapshot.
struct SharingLibrary {
  base::ManualMainQueue main;
  std::shared_ptr<librarybench::BenchLibraryApp> app = librarybench::benchApp(main);
  std::shared_ptr<BenchSharingApp> sharing = sharedLibrary(app->snapshot);
};

// Built at the first call and then used by all three benchmarks, which call it before their timed
// loops, so filling the store is never timed.
SharingLibrary& sharingLibrary() {
  static SharingLibrary made;
  return made;
}

// Both results are held in local vectors, and DoNotOptimize keeps the compiler from discarding the
// reads.
void redrawSharing(LibraryModel& model) {
  auto facts = model.sharing().shareFacts(sharedOpenRecord);
  auto partners = model.sharing().sharingPartners();
  benchmark::DoNotOptimize(facts.data());
  benchmark::DoNotOptimize(partners.data());
}

// A new model for each pass starts with nothing cached, while the store stays open from pass to
// pass. Making the model and attaching the sharing happen with the clock stopped.
void BM_SharingFirstRead(benchmark::State& state) {
  auto& made = sharingLibrary();
  for (auto _ : state) {
    state.PauseTiming();
    auto model = LibraryModel::make(made.app);
    model->sharing().attachSharing(made.sharing);
    state.ResumeTiming();
    redrawSharing(*model);
    state.PauseTiming();
    // Released while the clock is stopped; otherwise the model's teardown at the end of the scope
    // would be timed.
    model.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SharingFirstRead)->Unit(benchmark::kMicrosecond);

void BM_SharingRedrawAfterFirstRead(benchmark::State& state) {
  auto& made = sharingLibrary();
  auto model = LibraryModel::make(made.app);
  model->sharing().attachSharing(made.sharing);
  // Fills the cache before the loop, so that no timed pass is a first read.
  redrawSharing(*model);
  for (auto _ : state) redrawSharing(*model);
}
BENCHMARK(BM_SharingRedrawAfterFirstRead)->Unit(benchmark::kMicrosecond);

// The floor: the same two vectors copied out of plain containers.
void BM_SharingPlainCachedRead(benchmark::State& state) {
  auto& made = sharingLibrary();
  auto model = LibraryModel::make(made.app);
  model->sharing().attachSharing(made.sharing);
  // Keyed by record so that the timed loop pays for a map lookup as well as the copy.
  const std::map<base::UUID, std::vector<ShareFact>> facts{
      {sharedOpenRecord, model->sharing().shareFacts(sharedOpenRecord)}};
  const std::vector<SharingPartner> partners = model->sharing().sharingPartners();
  for (auto _ : state) {
    // Plain auto copies the vector; a reference would leave only the lookup to measure.
    auto shown = facts.at(sharedOpenRecord);
    auto listed = partners;
    benchmark::DoNotOptimize(shown.data());
    benchmark::DoNotOptimize(listed.data());
  }
}
BENCHMARK(BM_SharingPlainCachedRead)->Unit(benchmark::kMicrosecond);

}  // namespace
