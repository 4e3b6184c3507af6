/*
 * Checks what the factory derives from a transcription route, a consent check and a recorder of
 * what was sent, and which engines it makes. The check and the recorder are made first and called
 * later, so the tests change consent between calls and read the shares back from the environment's
 * ledger. The environment is new for each test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/Environment/AppEnvironment.hpp"
#include "core/Environment/MachineFacts.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "core/Transcription/Transcriber.hpp"
#include "core/TranscriptionQueue/TranscriberFactory.hpp"
#include "packages/consent/ConsentLedger.hpp"

namespace {

using namespace tallowmere;

class Factory : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep runs side by side out of each other's folders.
    folder_ =
        std::filesystem::temp_directory_path() / ("tallowmere-factory-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a folder left by an earlier run is cleared first.
    std::filesystem::remove_all(folder_);
    env_.emplace(AppEnvironment::make(folder_, std::make_shared<MemoryStore>(), std::make_shared<MemorySecretStore>(),
                                      std::make_shared<FixedMachine>(FixedMachine::Facts{}), AppInfo{}, false));
    // Reads the flag at the call, so a test can withdraw consent after the check was made.
    env_->transcription.consentToSend = [this] {
      ++consentAsked_;
      return consentToSend_;
    };
  }
  void TearDown() override {
    env_.reset();
    std::filesystem::remove_all(folder_);
  }
  void record(const char* purpose, marlowgate::ConsentState state) {
    marlowgate::ConsentRecord consent;
    consent.purpose = marlowgate::PurposeID{purpose};
    consent.state = state;
    consent.policyVersion = 4;
    // A failed assertion ends this helper alone; the test itself goes on.
    ASSERT_TRUE(env_->consentLedger->record(consent));
  }

  std::filesystem::path folder_;
  std::optional<AppEnvironment> env_;
  bool consentToSend_ = true;
  int consentAsked_ = 0;
};

const TranscriptionRoute maker = TallowmereRoute{"https://service.example/"};
const TranscriptionRoute own = OpenAIRoute{};

TEST_F(Factory, OwnKeyRouteAsksOnlyConsentToSend) {
  auto check = TranscriberFactory::consentCheck(own, *env_);
  // The ledger holds no record at this point, yet the check passes: this route does not depend on
  // one.
  EXPECT_TRUE(check());
  consentToSend_ = false;
  EXPECT_FALSE(check());
}

TEST_F(Factory, MakersRouteAlsoNeedsItsOwnConsent) {
  auto check = TranscriberFactory::consentCheck(maker, *env_);
  EXPECT_FALSE(check()) << "no record of the maker's purpose";
  // The check made above picks up this record, so the ledger is consulted at the call and not when
  // the check is made.
  record("tallowmere_transcription", marlowgate::ConsentState::granted);
  EXPECT_TRUE(check());
  consentToSend_ = false;
  EXPECT_FALSE(check());
}

TEST_F(Factory, SharesCountMinutesRoundedUp) {
  struct Case {
    double seconds;
    std::int64_t minutes;
  };
  auto recorder = TranscriberFactory::shareRecorder(own, *env_);
  // A minute begun counts whole and the least is one: 0 and 60 seconds give 1, 61 gives 2, 601
  // gives 11.
  for (auto c : {Case{0, 1}, Case{30, 1}, Case{60, 1}, Case{61, 2}, Case{600, 10}, Case{601, 11}}) {
    recorder(c.seconds);
    auto shares = env_->consentLedger->sharesNewestFirst();
    ASSERT_FALSE(shares.empty());
    EXPECT_EQ(shares.front().sent, (std::vector<marlowgate::SentItem>{{"audio", c.minutes}})) << c.seconds;
  }
}

TEST_F(Factory, SharesNameTheRouteTheyWereMadeFor) {
  env_->transcription.transcriptionShareReference = "report-17";
  auto own1 = TranscriberFactory::shareRecorder(own, *env_);
  auto maker1 = TranscriberFactory::shareRecorder(maker, *env_);
  // The person's own route is recorded first, so the newest-first list has it at index 1 with 61
  // seconds as 2 minutes, and the maker's at index 0 with 600 seconds as 10.
  own1(61);
  maker1(600);
  auto shares = env_->consentLedger->sharesNewestFirst();
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_EQ(shares[0].purpose.rawValue, "tallowmere_transcription");
  EXPECT_EQ(shares[0].recipient, "openai_through_tallowmere");
  EXPECT_EQ(shares[0].sent, (std::vector<marlowgate::SentItem>{{"audio", 10}}));
  EXPECT_EQ(shares[1].purpose.rawValue, "openai_transcription");
  EXPECT_EQ(shares[1].recipient, "openai");
  EXPECT_EQ(shares[1].sent, (std::vector<marlowgate::SentItem>{{"audio", 2}}));
  EXPECT_EQ(shares[1].reference, "report-17");
  EXPECT_FALSE(shares[1].wordsVersion);
}

}  // namespace

namespace {

TEST_F(Factory, MakesTheOutsideServiceEngineAndNoneForThisComputer) {
  auto made = TranscriberFactory::make(TranscriptionEngine::openAI, *env_);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->engine(), TranscriptionEngine::openAI);
  // Having no engine is an expected answer, so a caller has to check the pointer before using it.
  EXPECT_FALSE(TranscriberFactory::make(TranscriptionEngine::onThisComputer, *env_));
}

}  // namespace
