/*
 * Runs the models' watch over a real temporary folder while the test plays the platform's part in
 * reporting changes. A test writes or removes the document, hands in a batch through the scripted
 * stream, waits until the watch is idle, and then compares the document in force and the list of
 * notices. The notices come through a callback that fills the list under a lock. The watch owns
 * the stream, so the fixture's plain pointer to it is good only while the watch lives.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "base/Files.hpp"
#include "base/UUID.hpp"
#include "core/Transcription/OpenAIModelsInForce.hpp"
#include "core/Transcription/OpenAIModelsWatch.hpp"
#include "core/Transcription/tests/OpenAIModelsWatchProbe.hpp"

namespace {

using tallowmere::FolderEventStream;
using tallowmere::OpenAIModels;
using tallowmere::OpenAIModelsInForce;
using tallowmere::OpenAIModelsWatch;
namespace fs = std::filesystem;

// Events as the platform posts them, handed in by the test.
class ScriptedDocumentEvents final : public FolderEventStream {
 public:
  // The roots go into the fixture's own vector, so a test can still read them after the stream has
  // moved into the watch.
  explicit ScriptedDocumentEvents(std::vector<fs::path>& roots) : roots_(roots) {}
  bool start(const std::vector<fs::path>& roots, std::function<void(Batch)> post) override {
    roots_ = roots;
    post_ = std::move(post);
    return true;
  }
  void stop() override { post_ = nullptr; }
  void deliver(Batch batch) {
    // Before `start` and after `stop` there is no receiver, and a batch is dropped.
    if (post_) post_(std::move(batch));
  }

 private:
  std::vector<fs::path>& roots_;
  std::function<void(Batch)> post_;
};

class OpenAIModelsWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("models-watch-" + base::UUID::random().text());
    fs::create_directories(folder);
    // Resolves symbolic links in the temporary path, so that the folder is spelled one way in the
    // roots compared and in the event paths.
    folder = fs::canonical(folder);
    // The document is in force before the watch is built, so each test starts at 300 seconds with
    // nothing told.
    write(withPartSeconds(300));
    inForce->replace(OpenAIModels::shipped(folder));
    auto stream = std::make_unique<ScriptedDocumentEvents>(roots);
    events = stream.get();
    watch = std::make_unique<OpenAIModelsWatch>(folder, inForce, std::move(stream),
                                                [this](const OpenAIModels::Shipped& shipped) {
                                                  std::lock_guard held(lock);
                                                  told.push_back(shipped);
                                                });
  }
  void TearDown() override {
    // The watch must go before the other members: its callback uses `lock` and `told`, which are
    // declared after it and would otherwise be destroyed first.
    watch.reset();
    fs::remove_all(folder);
  }

  static std::string withPartSeconds(double seconds) {
    auto models = OpenAIModels::builtIn();
    models.partSeconds = seconds;
    return models.encoded();
  }
  void write(const std::string& text) {
    ASSERT_TRUE(base::files::writeAtomically(folder / OpenAIModels::fileName, text));
  }
  void deliver(FolderEventStream::Batch batch) {
    events->deliver(std::move(batch));
    watch->waitUntilIdle();
  }
  std::vector<OpenAIModels::Shipped> heard() {
    std::lock_guard held(lock);
    return told;
  }

  fs::path folder;
  std::shared_ptr<OpenAIModelsInForce> inForce = std::make_shared<OpenAIModelsInForce>();
  std::vector<fs::path> roots;
  ScriptedDocumentEvents* events = nullptr;
  std::unique_ptr<OpenAIModelsWatch> watch;
  std::mutex lock;
  std::vector<OpenAIModels::Shipped> told;
};

TEST_F(OpenAIModelsWatchTest, OnlyItsFolderIsWatched) {
  EXPECT_TRUE(probeOf(*watch).watching());
  EXPECT_EQ(roots, std::vector<fs::path>{folder});
}

// What each change of the folder does to the document in force, in order over one folder.
TEST_F(OpenAIModelsWatchTest, TheDocumentInForceFollowsTheFileAndOnlyAChangeOfItIsTold) {
  const auto document = (folder / OpenAIModels::fileName).string();
  struct Step {
    const char* what;
    std::optional<std::string> written;  // none: the file is removed
    FolderEventStream::Event event;
    double partSecondsInForce;
    bool loaded;
    std::size_t toldSoFar;
  };
  // Each step starts from what the one before left. In the first, the file on disk already says
  // 120, yet 300 stays in force because the event names another file. A broken document and a
  // removed one both give 600, so the removal tells nothing new and the count stays at 3.
  const std::vector<Step> steps = {
      {"another file of the folder", withPartSeconds(120), {(folder / "RemoteConfig.json").string()}, 300, true, 0},
      {"the document rewritten", withPartSeconds(120), {document}, 120, true, 1},
      {"the document written again as it was", withPartSeconds(120), {document}, 120, true, 1},
      {"lost events", withPartSeconds(90), {"", false, true}, 90, true, 2},
      {"a document that no longer reads", "{\"formatVersion\": 3,", {document}, 600, false, 3},
      {"the document removed", std::nullopt, {document}, 600, false, 3},
      {"a good document again", withPartSeconds(240), {document}, 240, true, 4},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.written) {
      write(*step.written);
    } else {
      fs::remove(document);
    }
    deliver({step.event});
    EXPECT_EQ(inForce->models().partSeconds, step.partSecondsInForce);
    EXPECT_EQ(inForce->loaded(), step.loaded);
    // An assertion that ends the test, because `back()` below needs a list that is not empty.
    ASSERT_EQ(heard().size(), step.toldSoFar);
    if (step.toldSoFar > 0) {
      EXPECT_EQ(heard().back().models, inForce->models()) << "told the document now in force";
    }
  }
}

}  // namespace
