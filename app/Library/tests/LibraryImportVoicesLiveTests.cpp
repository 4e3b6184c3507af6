// An audio file imported at the library window over the running program, transcribed over HTTPS
// by a route of speech to text that labels its speakers "Speaker 2" and "Speaker 1" itself, in
// every part: the voice that opens the meeting and speaks most is "Speaker 1" in the facts pane
// and on every one of its lines, the other "Speaker 2".
#include <gtest/gtest.h>

#include <QAction>
#include <QFileDialog>
#include <QMenuBar>
#include <QTest>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "app/Library/LibraryImports.hpp"
#include "app/Library/tests/LibraryWindowParts.hpp"
#include "app/Library/tests/LiveLibraryWindowFixture.hpp"
#include "app/Shell/MainMenu.hpp"
#include "core/App/AudioImports.hpp"
#include "core/Library/LibraryLines.hpp"
#include "core/Library/LibraryMedia.hpp"
#include "core/Library/LibraryNaming.hpp"
#include "core/Library/LibraryOpenRecord.hpp"
#include "core/Settings/Settings.hpp"
#include "core/Settings/TranscriptionSettings.hpp"
#include "core/TranscriptionQueue/TranscriberFactory.hpp"
#include "platform/Transcription/CurlTranscriptionTransport.hpp"
#include "testsupport/ScriptedHttpsServer.hpp"
#include "testsupport/ToneWave.hpp"

namespace tallowmere::app::testing {
namespace {

using Server = tallowmere::testing::ScriptedHttpsServer;

// In every part: "Speaker 2" opens and speaks most, "Speaker 1" answers once.
Server::Answer secondLabelFirst() {
  return {200, {{"Content-Type", "application/json"}}, R"({"segments": [
      {"speaker": "Speaker 2", "start": 0.0, "end": 5.5, "text": "Shall we begin with the lanterns"},
      {"speaker": "Speaker 1", "start": 5.5, "end": 9.0, "text": "Yes, the lanterns are ready"},
      {"speaker": "Speaker 2", "start": 9.0, "end": 10.0, "text": "Good, then on we go"}]})"};
}

class LibraryImportVoicesLiveTest : public LiveLibraryWindowTest {
 protected:
  void adjust(AppEnvironment& env) override {
    av_log_set_level(AV_LOG_ERROR);
    // The program's own transcription queue, over the live engine and transport.
    transcriptions.reset();
    for (int i = 0; i < 12; ++i) server.answer(secondLabelFirst());
    Settings(settingsStore).transcription().setOpenAIKeyState(OpenAIKeyState::valid);
    ASSERT_TRUE(secrets->write(base::bytesOf("sk-test-key-0123456789abcdef"), SecretAccount::openAIKey));
    platform::CurlSettings trusting;
    trusting.certificateAuthorities = server.certificateFile();
    env.transcription.transcriptionTransport = std::make_shared<platform::CurlTranscriptionTransport>(trusting);
    auto models = env.transcription.openAIModels->models();
    models.baseURL = server.address();
    models.partSeconds = models.importPartSeconds = 10;
    env.transcription.openAIModels->use(models);
    env.transcription.consentToSend = [] { return true; };
    env.transcription.makeTranscriber = TranscriberFactory::make;
  }
  void attach() override { acceptTerms(); }

  Server server;
};

TEST_F(LibraryImportVoicesLiveTest, TheVoiceThatOpensAnImportAndSpeaksMostIsSpeakerOne) {
  // The window as the shell makes it: imports go to the program's import queue, File ▸ Import.
  LibraryActions actions;
  actions.importFiles = [weak = std::weak_ptr(library)](const std::vector<std::filesystem::path>& files) {
    auto held = weak.lock();
    return held ? held->media().importFiles(files) : std::int64_t(0);
  };
  window = std::make_unique<LibraryWindow>(library, std::move(actions), Helpers::english(), Appearance{});
  auto menu = MainMenu::make(
      {.of = [](std::string_view key) { return QString::fromStdString(Helpers::english().words(key)); },
       .withAppName = [](std::string_view key) { return QString::fromStdString(Helpers::english().words(key)); }},
      {});
  window->follow(model->changeNotifier());
  window->resize(1200, 700);
  window->present(false);
  window->attachCommands(*menu);
  pump();

  const auto file = root / "Planning.wav";
  tallowmere::testsupport::writeToneWave(file, 30);  // three parts of 10 s
  auto* importFiles = MainMenu::command(*menu, "importFiles");
  ASSERT_NE(importFiles, nullptr);
  ASSERT_TRUE(importFiles->isEnabled());
  importFiles->trigger();
  ASSERT_TRUE(Helpers::waitFor(
      [&] { return partsOf(*window).imports().chooser() && partsOf(*window).imports().chooser()->isVisible(); }));
  auto* chooser = partsOf(*window).imports().chooser();
  chooser->setDirectory(QString::fromStdString(root.string()));
  chooser->selectFile(QString::fromStdString(file.string()));
  QMetaObject::invokeMethod(chooser, "accept");

  // Imported, opened, and transcribed in its three parts: each line's words with the name shown.
  std::map<std::string, std::vector<std::string>> namesOf;
  drainUntil([&] {
    pump();
    namesOf.clear();
    for (const auto& line : library->lines().shownLines())
      if (const auto* turn = line.turn())
        for (const auto& segment : turn->segments)
          namesOf[segment.text].push_back(library->naming().speakerWords(turn->speaker));
    return !model->transcriptions().isTranscribing() && namesOf["Good, then on we go"].size() == 3;
  });
  EXPECT_GE(server.requests().size(), 3u);
  const std::vector<std::string> first(3, "Speaker 1"), second(3, "Speaker 2");
  EXPECT_EQ(namesOf["Shall we begin with the lanterns"], first) << "the voice that opens, in every part";
  EXPECT_EQ(namesOf["Good, then on we go"], first);
  EXPECT_EQ(namesOf["Yes, the lanterns are ready"], second);
  pump();
  Helpers::writeScreenshot(window->grab().toImage(), "library-import-voices-by-a-route-of-its-own-labels");
}

}  // namespace
}  // namespace tallowmere::app::testing
