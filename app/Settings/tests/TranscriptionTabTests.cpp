#include <QLabel>
#include <QPushButton>

#include "app/Settings/ChoiceCard.hpp"
#include "app/Settings/TranscriptionTab.hpp"
#include "app/Settings/tests/SettingsFixture.hpp"
#include "core/Configuration/RemoteConfig.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Panel/tests/MakersTranscriptionService.hpp"

namespace settingstest {
namespace {

class TranscriptionTabTest : public SettingsWindowTest {
 protected:
  void openOnTranscription() {
    launchOnDisk();
    open();
    window->select(SettingsTab::transcription);
    settle();
  }
  void switchOff(const char* feature) {
    auto document = tallowmere::RemoteConfig::builtIn();
    document.killSwitches.push_back({feature, "Paused for <b>maintenance</b>", "https://status.test/"});
    model->setup().remoteConfigApplied(tallowmere::RemoteConfig{document});
    settle();
  }
  bool anyShown(const char* name) const {
    auto* found = window->findChild<QWidget*>(name);
    return found && found->isVisibleTo(window.get());
  }
};

// A build without a service offers no sign-in to transcribe through it.
TEST_F(TranscriptionTabTest, WithoutAServiceTheOwnKeyIsOfferedWithNoWordOfSigningIn) {
  openOnTranscription();
  EXPECT_TRUE(shown("settings.key.field"));
  EXPECT_FALSE(anyShown("settings.transport.signedOut"));
  EXPECT_FALSE(anyShown("settings.transport.signIn"));
  EXPECT_FALSE(anyShown("settings.transport.tallowmere"));
  screenshot("settings-transcription-no-service");
}

TEST_F(TranscriptionTabTest, SignedOutOnlyTheOwnKeyIsOfferedWithANoteAboutSigningIn) {
  service = std::make_shared<appmodeltest::MakersTranscriptionService>();
  openOnTranscription();
  EXPECT_TRUE(shown("settings.engine.openAI"));
  auto* engine = dynamic_cast<ChoiceCard*>(find("settings.engine.openAI"));
  ASSERT_NE(engine, nullptr);
  EXPECT_TRUE(engine->selected());
  EXPECT_TRUE(shown("settings.key.field"));
  EXPECT_TRUE(shown("settings.transport.signedOut"));
  EXPECT_FALSE(anyShown("settings.transport.ownKey")) << "no route rows without an account";
  EXPECT_FALSE(anyShown("settings.transport.tallowmere"));
  // The note offers the way in: its button opens the account tab.
  ASSERT_TRUE(shown("settings.transport.signIn"));
  find<QPushButton>("settings.transport.signIn")->click();
  settle();
  EXPECT_EQ(window->tab(), SettingsTab::account);
}

TEST_F(TranscriptionTabTest, ASwitchedOffEngineShowsTheServicesNoticeAndNothingBelow) {
  openOnTranscription();
  switchOff("openai_transcription");
  EXPECT_FALSE(anyShown("settings.engine.openAI"));
  auto* message = window->findChild<QWidget*>("killSwitch.message");
  ASSERT_NE(message, nullptr);
  EXPECT_FALSE(anyShown("settings.key.field"));
  EXPECT_FALSE(anyShown("settings.transport.signedOut"));
  bool markupShownAsWords = false;
  for (auto* label : window->findChildren<QLabel*>())
    markupShownAsWords |= label->text().contains("&lt;b&gt;maintenance&lt;/b&gt;") ||
                          (label->textFormat() == Qt::PlainText && label->text().contains("<b>maintenance</b>"));
  EXPECT_TRUE(markupShownAsWords) << "the service's message is never read as markup";
  screenshot("settings-transcription-paused");
}

TEST_F(TranscriptionTabTest, TheOnDeviceEngineSwitchedOffLeavesTheOutsideEngineAsItWas) {
  openOnTranscription();
  switchOff("local_transcription");
  EXPECT_TRUE(shown("settings.engine.openAI"));
  EXPECT_TRUE(shown("settings.key.field"));
}

}  // namespace
}  // namespace settingstest
