/*
 * Drives a real ProgramWatch over a temporary data folder, with a capture of an earlier run laid
 * down before it is made. The watch works on its own queue, so the tests spin an event loop and
 * poll describe or the folder until the expected state shows. Consent is recorded first, since it
 * decides whether the capture becomes a report or is deleted.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "base/Files.hpp"
#include "core/Diagnostics/CrashCollector.hpp"
#include "core/Diagnostics/CrashReportStore.hpp"
#include "core/Environment/AppEnvironment.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "packages/consent/ConsentLedger.hpp"
#include "platform/Diagnostics/ProgramWatch.hpp"

namespace {

using tallowmere::platform::ProgramWatch;

// What a run of build 1204 left when it died of a segmentation fault.
const char* const earlierCrash =
    "capture 1\n"
    "kind crash\n"
    "build 1204\n"
    "time 1772357400250\n"
    "signal 11\n"
    "code 1\n"
    "module 0 9f3c11aa22bb33cc44dd55ee66ff778899001122 tallowmere\n"
    "thread 1\n"
    "frame 0 1a2b 55550001a2b\n"
    "end\n";

class ProgramWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-program-watch-XXXXXX";
    // mkdtemp writes the name it chose over the X's, so the pattern is a writable array and not a
    // pointer to a literal.
    dataFolder_ = ::mkdtemp(pattern);
    environment_ = std::make_unique<tallowmere::AppEnvironment>(tallowmere::AppEnvironment::make(
        dataFolder_, std::make_shared<tallowmere::MemoryStore>(), std::make_shared<tallowmere::MemorySecretStore>(),
        std::make_shared<tallowmere::FixedMachine>(tallowmere::FixedMachine::Facts{}),
        tallowmere::AppInfo{"1.4", "1204", "abc", false}, false));
    // Made here because the tests put a capture into the folder before any ProgramWatch exists.
    std::filesystem::create_directories(pending());
  }
  void TearDown() override {
    // The environment goes before the folder it was made on is removed.
    environment_.reset();
    std::filesystem::remove_all(dataFolder_);
  }

  std::filesystem::path pending() const { return dataFolder_ / tallowmere::CrashCollector::folderName; }
  void allowCrashReporting(bool allowed) {
    marlowgate::ConsentRecord record;
    record.purpose = marlowgate::PurposeID{"crash_reporting"};
    record.state = allowed ? marlowgate::ConsentState::granted : marlowgate::ConsentState::withdrawn;
    record.policyVersion = 4;
    ASSERT_TRUE(environment_->consentLedger->record(record));
  }
  tallowmere::DiagnosticsBuilder::CrashReportFacts facts(const ProgramWatch& watch) const {
    tallowmere::DiagnosticsBuilder::State state{.environment = *environment_};
    watch.describe(state);
    // With no crash report facts filled in, default ones stand in, so a poll goes on instead of
    // reading an empty optional.
    return state.crashReports.value_or(tallowmere::DiagnosticsBuilder::CrashReportFacts{});
  }
  std::int64_t stalls(const ProgramWatch& watch) const {
    tallowmere::DiagnosticsBuilder::State state{.environment = *environment_};
    watch.describe(state);
    return state.stalls;
  }
  // Runs the event loop, which waits between events, until `done` holds (a minute at most).
  template <typename Done>
  bool runUntil(Done done) {
    QEventLoop loop;
    QTimer poll;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (done() || std::chrono::steady_clock::now() >= deadline) loop.quit();
    });
    poll.start(20);
    loop.exec();
    // Asked once more after the loop, so running into the deadline gives false unless the
    // condition holds by then.
    return done();
  }

  // QCoreApplication keeps references to argc and argv, so these members are declared before it
  // and outlive it.
  int argc_ = 1;
  char name_[16] = "platform_tests";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication application_{argc_, argv_};
  std::filesystem::path dataFolder_;
  std::unique_ptr<tallowmere::AppEnvironment> environment_;
};

TEST_F(ProgramWatchTest, WhatAnEarlierRunLeftBecomesAWaitingReportAndALongStallAnother) {
  allowCrashReporting(true);
  ASSERT_TRUE(base::files::writeAtomically(pending() / "capture-earlier", std::string_view(earlierCrash)));
  ProgramWatch watch({.environment = *environment_, .executable = "/opt/tallowmere/tallowmere", .sender = nullptr});
  // The report is kept before the capture it was made from goes, so both are awaited.
  ASSERT_TRUE(
      runUntil([&] { return facts(watch).waiting == 1 && !std::filesystem::exists(pending() / "capture-earlier"); }));

  // One event holds the loop for more than two seconds: a stall report, made off the main thread.
  // The watch goes by the clock, so the event sleeps instead of taking a core from the other tests.
  QTimer::singleShot(0, [] { std::this_thread::sleep_for(std::chrono::milliseconds(2100)); });
  // 2100 ms is past the two seconds from which a stall is reported, so the count goes from the
  // collected 1 to 2.
  ASSERT_TRUE(runUntil([&] { return facts(watch).waiting == 2; }));
  // At least one, as a busy machine may add shorter stalls.
  EXPECT_GE(stalls(watch), 1);
  EXPECT_EQ(facts(watch).sent, 0) << "nothing is sent without a service";
}

TEST_F(ProgramWatchTest, WithoutConsentEarlierCapturesGoUnreadAndNothingIsStored) {
  allowCrashReporting(false);
  // The same well-formed capture as in the other test, so only the consent differs.
  ASSERT_TRUE(base::files::writeAtomically(pending() / "capture-earlier", std::string_view(earlierCrash)));
  ProgramWatch watch({.environment = *environment_, .executable = "/opt/tallowmere/tallowmere", .sender = nullptr});
  ASSERT_TRUE(runUntil([&] { return !std::filesystem::exists(pending() / "capture-earlier"); }));
  EXPECT_EQ(facts(watch).waiting, 0);
  // Counted through a second store over the same folder and user, apart from the watch's own
  // figures.
  EXPECT_EQ(tallowmere::CrashReportStore(dataFolder_, environment_->identifiers.userID).count(), 0);
}

}  // namespace
