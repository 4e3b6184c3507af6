/*
 * Drives an application model through permissions, setup choices, switches and recordings, and
 * checks what the panel's decision functions answer in each state. Steps whose effect arrives
 * through the main queue are followed by `main.drain()` before the answer is read. The allowance
 * and login tests replace the fixture's model with one made from an altered environment, since the
 * service and the login item have to be in place before `AppModel::make`.
 */
#include "core/App/AppRecording.hpp"
#include "core/Panel/PanelFacts.hpp"

#include "core/App/SetupModel.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Environment/LoginItem.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/AccountAndNotificationSentences.hpp"
#include "core/Localization/tests/ShippedStrings.hpp"
#include "core/Panel/tests/MakersTranscriptionService.hpp"

namespace appmodeltest {
namespace {

using Banner = PanelFacts::Banner;
const L10n::Strings& words() { return L10n::shippedEnglish(); }

// A login item whose changes the desktop refuses, or takes without effect.
class StubbornLoginItem final : public LoginItem {
 public:
  // What `setOn` answers, whatever really happened.
  bool answers = false;
  // The real state, which the test sets by hand because `setOn` leaves it alone.
  bool on = false;
  bool isOn() const override { return on; }
  bool setOn(bool) override { return answers; }
};

class PanelFactsTest : public AppModelTest {};

TEST_F(PanelFactsTest, TheTermsBannerComesFirstThenTheRefusedMicrophoneButNeitherWhileRecording) {
  engine->permission = MicrophonePermission::refused;
  launch();
  model->recording().panelWillOpen();
  main.drain();
  // Both reasons for a banner must hold at once here. Without the refusal, the terms banner would
  // show for want of a rival and the order would go untested.
  ASSERT_TRUE(model->recording().microphoneIsRefused());
  auto first = PanelFacts::banner(*model);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->text.literal, L10n::panelTermsRest.literal) << "the terms hide the microphone's banner";
  EXPECT_EQ(first->action, Banner::Action::showTerms);

  // Only the terms are settled by this; the permission is still refused, so the next banner has to
  // be the microphone's.
  acceptTerms();
  auto second = PanelFacts::banner(*model);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->text.literal, L10n::microphoneRefused.literal);
  EXPECT_EQ(second->link, SystemSettingsLink::microphone);

  // The microphone is allowed again and a recording runs: no banner about it, nor any about
  // transcription setup, whatever the setup lacks.
  engine->permission = MicrophonePermission::allowed;
  model->recording().panelWillOpen();
  start();
  ASSERT_TRUE(model->isRecordingOrPaused());
  EXPECT_EQ(PanelFacts::banner(*model), std::nullopt);
  model->recording().finishRecording();
  main.drain();
  auto idle = PanelFacts::banner(*model);
  // The fixture's setup may or may not be ready, so the transcription banner is demanded only when
  // something is missing.
  if (!model->setup().readiness().isReady()) {
    ASSERT_TRUE(idle) << "once idle again the missing setup is asked for";
    EXPECT_EQ(idle->action, Banner::Action::openTranscriptionSettings);
  }
}

TEST_F(PanelFactsTest, AUsedUpAllowanceNamesTheMonthlyAmountOr20HoursAndTheRenewalDayButNotWhileRecording) {
  auto env = environment();
  // Set before the model is made. The service offers a base URL but answers its calls as
  // unreachable, so the allowance state comes from the calls on `setup` below.
  env.account.service = std::make_shared<MakersTranscriptionService>();
  model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
  acceptTerms();
  auto& setup = model->setup();
  EXPECT_EQ(PanelFacts::allowanceUsed(*model, words()), std::nullopt) << "nothing is used up";
  setup.accountChanged(true, false);
  setup.chooseTransport(TranscriptionTransportChoice::tallowmere);
  setup.markAllowanceUsed();
  // Checked before the next line dereferences the day the allowance is held until.
  ASSERT_TRUE(setup.allowanceHeld());
  // The day is taken from the model, so the expected sentences pin down the wording around it and
  // not a fixed date.
  const auto day = L10n::allowanceDay(words(), *setup.allowanceUsedUntil());
  EXPECT_EQ(PanelFacts::allowanceUsed(*model, words()),
            "This month’s 20 hours of transcription are used up. They renew on " + day + ".")
      << "the service has not said its allowance";

  // 37,800 seconds are 10 × 3,600 + 1,800, hence 10 hours, 30 minutes. Used equals cap, so the
  // allowance stays used up while the named amount changes from the fallback of 20 hours.
  setup.allowanceSeen(AllowanceHeader{.usedSeconds = 37'800, .capSeconds = 37'800});
  EXPECT_EQ(PanelFacts::allowanceUsed(*model, words()),
            "This month’s 10 hours, 30 minutes of transcription are used up. They renew on " + day + ".");

  start();
  ASSERT_TRUE(model->isRecordingOrPaused());
  EXPECT_EQ(PanelFacts::allowanceUsed(*model, words()), std::nullopt) << "not while recording";
  // The recording only hid the band: the allowance is still held, so the band is back once the
  // recording finishes.
  model->recording().finishRecording();
  EXPECT_NE(PanelFacts::allowanceUsed(*model, words()), std::nullopt);

  setup.chooseTransport(TranscriptionTransportChoice::ownKey);
  EXPECT_EQ(PanelFacts::allowanceUsed(*model, words()), std::nullopt) << "the own key has no allowance";
}

TEST_F(PanelFactsTest, ScreenAndCameraDetailsFollowTheSwitchesAndTheKnownCameras) {
  launch();
  EXPECT_EQ(PanelFacts::screenDetail(*model, words()), std::nullopt) << "the screen is off";
  model->recording().setScreen(true);
  main.drain();
  const auto estimate = PanelFacts::screenDetail(*model, words());
  ASSERT_TRUE(estimate);
  EXPECT_FALSE(estimate->isWarning);
  // Looks for the number alone, so the rest of the sentence can be reworded without breaking the
  // test.
  EXPECT_NE(estimate->text.find("140"), std::string::npos) << estimate->text << ": the smallest quality's hour";

  // No camera is known: the camera row says so whatever its switch says.
  for (bool on : {false, true}) {
    model->recording().setCamera(on);
    main.drain();
    EXPECT_EQ(PanelFacts::cameraDetail(*model, words()), (PanelFacts::Detail{words().words(L10n::cameraNone), false}));
  }
}

TEST_F(PanelFactsTest, ExtensionLengthsNeverOfferTheSameLengthTwice) {
  struct Case {
    std::int64_t hours;
    std::vector<double> lengths;
  };
  // Lengths are in seconds: 900 is 15 minutes, 3600 one hour, and the third is the maximum itself,
  // so 4 hours give 4 × 3600 = 14400. For 1 hour that product is 3600 again, and two lengths
  // remain.
  for (const auto& c :
       std::vector<Case>{{4, {900, 3600, 14400}}, {12, {900, 3600, 43200}}, {2, {900, 3600, 7200}}, {1, {900, 3600}}})
    EXPECT_EQ(PanelFacts::extensionLengths(c.hours), c.lengths) << c.hours << " hours";
}

TEST_F(PanelFactsTest, OpenAtLoginRecordsItsEventOnlyWhenTheChangeTookEffect) {
  struct Case {
    const char* name;
    bool answers;      // what the login item says of the change
    bool takesEffect;  // whether it really is on afterwards
    bool recorded;
  };
  // The middle case shows that the login item's answer is not enough: it says yes, yet the state
  // read back is still off, so no event may be recorded.
  for (const auto& c : std::vector<Case>{{"refused", false, false, false},
                                         {"said done but nothing changed", true, false, false},
                                         {"done", true, true, true}}) {
    auto item = std::make_shared<StubbornLoginItem>();
    item->answers = c.answers;
    auto env = environment();
    env.loginItem = item;
    events = env.events;
    model = AppModel::make(env, main, {transcriptions, sender, nullptr, nullptr});
    acceptTerms();
    // Read while the item is still off, so the switch below asks for on.
    model->lifecycle().readLoginItem();
    // Has to come after the read above. Set earlier, the model would already know the item as on,
    // and the switch would ask for off.
    if (c.takesEffect) item->on = true;  // the desktop took it
    // Counted after the setup steps, so that events they recorded are not taken for the switch's
    // own.
    const auto before = eventNames().size();
    PanelFacts::switchOpenAtLogin(*model);
    main.drain();
    const auto names = eventNames();
    // The growth is tested first: it rules out an older event of the same name, and it keeps
    // `back()` from being called on an empty list.
    EXPECT_EQ(names.size() > before && names.back() == "login_item_changed", c.recorded) << c.name;
    EXPECT_EQ(model->state().opensAtLogin, c.takesEffect) << c.name << ": the check mark shows the real state";
    // Work the released model left on the shared queue is run before the next case makes its own
    // model.
    model.reset();
    main.drain();
  }
}

}  // namespace
}  // namespace appmodeltest
