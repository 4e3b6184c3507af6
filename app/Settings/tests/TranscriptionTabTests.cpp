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

// Signed in to a service that offers no transcription (its allowance has no seconds), its route
// is shown but cannot be chosen, with the reason beside it; it becomes a choice once the service
// has seconds to give.
TEST_F(TranscriptionTabTest, AServiceThatOffersNoTranscriptionShowsItsRouteGreyedWithWhy) {
  service = std::make_shared<appmodeltest::MakersTranscriptionService>();
  openOnTranscription();
  std::int64_t cap = 0;
  model->setup().fetchAllowance = [&](auto done) {
    done(tallowmere::TranscriptionAllowanceAnswer{0, cap, tallowmere::TranscriptionAllowanceAnswer::monthEnd({})});
  };
  model->setup().accountChanged(true, false);
  settle();
  ASSERT_TRUE(shown("settings.transport.tallowmere"));
  auto* makers = dynamic_cast<ChoiceCard*>(find("settings.transport.tallowmere"));
  ASSERT_NE(makers, nullptr);
  EXPECT_FALSE(makers->isEnabled()) << "not to be chosen";
  EXPECT_FALSE(makers->selected());
  ASSERT_TRUE(shown("settings.transport.allowance"));
  EXPECT_EQ(find<QLabel>("settings.transport.allowance")->text().toStdString(),
            words(tallowmere::L10n::transportNotOffered));
  EXPECT_TRUE(dynamic_cast<ChoiceCard*>(find("settings.transport.ownKey"))->selected());
  EXPECT_TRUE(shown("settings.key.field"));
  screenshot("settings-transcription-not-offered");

  cap = 72000;
  model->setup().refreshAllowance();
  settle();
  EXPECT_TRUE(makers->isEnabled());
  EXPECT_TRUE(makers->selected()) << "with no own key, the service's route is taken";
  EXPECT_NE(find<QLabel>("settings.transport.allowance")->text().toStdString(),
            words(tallowmere::L10n::transportNotOffered));
}

// The service's route stands greyed only until the service offers transcription: the program asks
// it again at a steady beat, and the tab, left open, offers the route once the owner set it up,
// with no one pressing anything or opening the tab again.
TEST_F(TranscriptionTabTest, TheGreyedRouteComesBackByItselfOnceTheServiceOffersTranscription) {
  service = std::make_shared<appmodeltest::MakersTranscriptionService>();
  openOnTranscription();
  std::int64_t cap = 0;
  model->setup().fetchAllowance = [&](auto done) {
    done(tallowmere::TranscriptionAllowanceAnswer{0, cap, tallowmere::TranscriptionAllowanceAnswer::monthEnd({})});
  };
  std::vector<std::function<void()>> beats;
  model->setup().after = [&](double, std::function<void()> work) { beats.push_back(std::move(work)); };
  model->setup().accountChanged(true, false);
  settle();
  auto* makers = dynamic_cast<ChoiceCard*>(find("settings.transport.tallowmere"));
  ASSERT_NE(makers, nullptr);
  EXPECT_FALSE(makers->isEnabled());

  cap = 72000;  // the owner set transcription up and started the service again
  ASSERT_EQ(beats.size(), 1u) << "the next ask waits for its beat";
  auto beat = std::move(beats.front());
  beats.clear();
  beat();
  settle();
  EXPECT_TRUE(makers->isEnabled());
  EXPECT_TRUE(makers->selected()) << "with no own key, the service's route is taken";
  screenshot("settings-transcription-offered-again");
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
