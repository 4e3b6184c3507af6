// Saving the diagnostics file: written whole where the person chose, and counted either way.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "core/App/AppSenders.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "packages/logging/Log.hpp"

namespace appmodeltest {
namespace {

// Runs the saver that the launched model's senders hand out and checks each outcome in three
// places: the returned bool, the file on disk, and the traces left in the log and the event queue.
// A success and a failure leave different log codes and events, so each test also checks that the
// other outcome's event is absent. Both tests launch and accept the terms before saving.
class AppModelDiagnosticsSaveTest : public AppModelTest {
 protected:
  std::vector<std::string> storageCodes() {
    auto& log = *model->environment().log;
    log.flush();
    std::vector<std::string> codes;
    // Looks only at the 200 most recent lines, so a diagnostics line pushed out by later logging
    // would be missed.
    for (const auto& line : log.recentLines(200))
      if (line.category == "storage" && line.code.starts_with("diagnostics.")) codes.push_back(line.code);
    return codes;
  }
  std::optional<QueuedEvent> lastEvent(const std::string& name) const {
    std::optional<QueuedEvent> found;
    // Later matches overwrite earlier ones, so the newest event of that name wins; with no match
    // the result stays empty.
    for (const auto& queued : events->queued())
      if (queued.name == name) found = queued;
    return found;
  }
};

TEST_F(AppModelDiagnosticsSaveTest, ASavedFileIsWrittenWholeAndCounted) {
  launch();
  acceptTerms();
  const auto to = root / "diagnostics.json";
  const auto save = model->senders().diagnosticsSaver();
  std::optional<bool> saved;
  std::thread elsewhere([&] { saved = save("{\"a\": 1}\n", to); });  // the settings window saves off the main thread
  // The join must come before saved is read: the other thread writes it without a lock.
  elsewhere.join();
  EXPECT_EQ(saved, true);
  std::ifstream in(to);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"a\": 1}\n");
  // Comparing the whole list also fails on a repeated line or an extra failure code.
  EXPECT_EQ(storageCodes(), std::vector<std::string>{"diagnostics.saved"});
  EXPECT_TRUE(lastEvent("diagnostics_saved"));
  EXPECT_FALSE(lastEvent("error_shown"));
}

TEST_F(AppModelDiagnosticsSaveTest, AFileThatCannotBeWrittenIsSaidToHaveFailed) {
  launch();
  acceptTerms();
  // The parent folder is never created, which is what makes the write fail.
  const auto to = root / "no such folder" / "diagnostics.json";
  EXPECT_FALSE(model->senders().diagnosticsSaver()("{}", to));
  EXPECT_FALSE(fs::exists(to));
  EXPECT_EQ(storageCodes(), std::vector<std::string>{"diagnostics.save_failed"});
  // Stops the test here if no event was queued, since the next line dereferences the optional.
  ASSERT_TRUE(lastEvent("error_shown"));
  EXPECT_EQ(lastEvent("error_shown")->properties.at("code"), marlowgate::JSONValue("diagnostics.save_failed"));
  EXPECT_FALSE(lastEvent("diagnostics_saved"));
}

}  // namespace
}  // namespace appmodeltest
