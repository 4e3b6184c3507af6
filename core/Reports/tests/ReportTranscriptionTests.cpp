// Which descriptions are handed to an engine at all.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/Environment/MachineFacts.hpp"
#include "core/Reports/ReportTranscription.hpp"
#include "core/Reports/tests/ReportsTestLog.hpp"
#include "core/Secrets/MemorySecretStore.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "core/Transcription/Transcriber.hpp"

namespace transcriptiontest {

using namespace tallowmere;

// Counts the jobs it is given and fails each.
class FailingTranscriber final : public Transcriber {
 public:
  // Keeps a reference to the test's counter, so one count covers every instance the factory makes;
  // the counter must outlive them.
  explicit FailingTranscriber(TranscriptionEngine engine, int& jobs) : engine_(engine), jobs_(jobs) {}
  TranscriptionEngine engine() const override { return engine_; }
  void transcribe(const TranscriptionJob&, ResultStore&, const Progress&, std::stop_token) override {
    ++jobs_;
    throw TranscriptionFailure{};
  }

 private:
  TranscriptionEngine engine_;
  int& jobs_;
};

// Each row of the table meets a different obstacle, and all must end the same way: no text and no
// job for the engine.
TEST(ReportTranscription, OnlyAReadyEngineWithConsentAndARecordingFolderIsGivenTheDescription) {
  reportstest::TemporaryFolder data;
  FixedMachine::Facts facts;
  auto environment =
      AppEnvironment::make(data.path / "data", std::make_shared<MemoryStore>(), std::make_shared<MemorySecretStore>(),
                           std::make_shared<FixedMachine>(facts), AppInfo{"2.1", "417", "", false}, false);
  int jobs = 0;
  std::optional<std::string> reference;
  // Takes the place of the real engines and notes the share reference from the environment it is
  // handed, which shows what the route passed along.
  environment.transcription.makeTranscriber = [&](TranscriptionEngine engine, const AppEnvironment& used) {
    reference = used.transcription.transcriptionShareReference;
    return std::make_shared<FailingTranscriber>(engine, jobs);
  };
  bool consent = false;
  // Reads the variable at each call, so a row can change the consent without building the
  // environment again.
  environment.transcription.consentToSend = [&] { return consent; };
  struct Case {
    std::string name;
    bool ready;
    TranscriptionEngine engine;
    bool consent;
    int jobs;
  };
  // This folder is never created. The last row has a ready engine and consent, so the missing
  // recording details alone hold the job back.
  const auto audio = data.path / "audio";  // no recording details in it
  for (const auto& c : std::vector<Case>{
           {"not set up", false, TranscriptionEngine::onThisComputer, true, 0},
           {"the outside engine without consent", true, TranscriptionEngine::openAI, false, 0},
           {"no recording details", true, TranscriptionEngine::onThisComputer, true, 0},
       }) {
    jobs = 0;
    consent = c.consent;
    ReportTranscription transcription(environment, [&] { return std::pair{c.ready, c.engine}; });
    EXPECT_EQ(transcription.transcribe(audio, data.path / "transcript", base::UUID::random(), "TM-5"), std::nullopt)
        << c.name;
    EXPECT_EQ(jobs, c.jobs) << c.name;
  }
  // The value is kept across the rows, so it shows that at least one of them got as far as asking
  // for a transcriber, with the reference given to transcribe, although no job followed.
  EXPECT_EQ(reference, "TM-5") << "the route's share record names the report";
}

}  // namespace transcriptiontest
