#include <gtest/gtest.h>

#include "core/Settings/EngineRule.hpp"
#include "core/Settings/TranscriptionReadiness.hpp"

namespace {

using namespace tallowmere;
using R = TranscriptionReadiness::Requirement;
using Engine = TranscriptionEngine;
using Key = OpenAIKeyState;
using Route = TranscriptionTransportChoice;

// Rows fill the inputs with designated initializers, so a field a row leaves out keeps its
// default. The fields a row names must follow their declaration order in Inputs, or the row does
// not compile.
struct ReadinessCase {
  // Becomes the test's suffix, so it must be unique in its table and hold letters, digits or
  // underscores, which is what GoogleTest accepts.
  const char* name;
  TranscriptionReadiness::Inputs inputs;
  std::optional<R> missing;  // none: ready
};

class ReadinessRules : public ::testing::TestWithParam<ReadinessCase> {};

// Compares the whole optional, so a ready row fails if a requirement is reported, and a blocked
// row fails if a different one is. Checking isReady as well keeps the two accessors from drifting
// apart.
TEST_P(ReadinessRules, FirstApplyingRuleAnswers) {
  const auto& c = GetParam();
  auto answer = TranscriptionReadiness::evaluate(c.inputs);
  EXPECT_EQ(answer.missingRequirement(), c.missing);
  EXPECT_EQ(answer.isReady(), !c.missing);
}

// The rows follow the order of the rules. With the engine switched off, even SpeechModelsReady{5}
// answers engineSwitchedOff. On this computer the state of the models decides, not their size:
// SpeechModelsReady{0} is ready, while SpeechModelsDownloading{10, 100} is not. On the outside
// route, takenBack with onThisComputerSaved answers openAINotChosen, and takenBack by itself
// answers openAITakenBack.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadinessRules,
    ::testing::Values(
        ReadinessCase{
            "switchOffOutranksTheOnDeviceEngine",
            {.engine = Engine::onThisComputer, .speechModels = SpeechModelsReady{5}, .engineSwitchedOff = true},
            R::engineSwitchedOff},
        ReadinessCase{"switchOffOutranksAReadyOwnKey",
                      {.keyState = Key::valid, .engineSwitchedOff = true, .consented = true},
                      R::engineSwitchedOff},
        ReadinessCase{"onDeviceWhileDownloading",
                      {.engine = Engine::onThisComputer, .speechModels = SpeechModelsDownloading{10, 100}},
                      R::speechModels},
        ReadinessCase{"onDeviceNotDownloaded", {.engine = Engine::onThisComputer}, R::speechModels},
        ReadinessCase{"onDeviceReadyOfSizeZero",
                      {.engine = Engine::onThisComputer, .speechModels = SpeechModelsReady{0}},
                      std::nullopt},
        ReadinessCase{"onDeviceIgnoresConsentAndKey",
                      {.engine = Engine::onThisComputer, .speechModels = SpeechModelsReady{1}, .takenBack = true},
                      std::nullopt},
        ReadinessCase{"serviceNotOfferedComesBeforeTakenBack",
                      {.transport = Route::tallowmere, .signedIn = true, .takenBack = true},
                      R::serviceNotOffered},
        ReadinessCase{"onDeviceSavedWinsOverTakenBack",
                      {.keyState = Key::valid, .takenBack = true, .onThisComputerSaved = true},
                      R::openAINotChosen},
        ReadinessCase{"takenBack", {.keyState = Key::valid, .takenBack = true}, R::openAITakenBack},
        ReadinessCase{"takenBackDoesNotCountOnceConsented",
                      {.keyState = Key::valid, .consented = true, .takenBack = true},
                      std::nullopt},
        ReadinessCase{"makersRouteConsented",
                      {.transport = Route::tallowmere, .signedIn = true, .serviceOffered = true, .consented = true},
                      std::nullopt},
        ReadinessCase{"makersRouteNeedsNoKey",
                      {.keyState = Key::rejected,
                       .transport = Route::tallowmere,
                       .signedIn = true,
                       .serviceOffered = true,
                       .consented = true},
                      std::nullopt},
        ReadinessCase{
            "makersRouteWithoutConsent",
            {.keyState = Key::valid, .transport = Route::tallowmere, .signedIn = true, .serviceOffered = true},
            R::openAIKey},
        ReadinessCase{"ownKeyUnchecked", {.keyState = Key::unchecked, .consented = true}, std::nullopt},
        ReadinessCase{"ownKeyValid", {.keyState = Key::valid, .consented = true}, std::nullopt},
        ReadinessCase{"ownKeyRejected", {.keyState = Key::rejected, .consented = true}, R::openAIKey},
        ReadinessCase{"ownKeyNone", {.keyState = Key::none, .consented = true}, R::openAIKey},
        ReadinessCase{"ownKeyWithoutConsent", {.keyState = Key::valid}, R::openAIKey},
        ReadinessCase{"signedOutOnMakersRouteUsesTheOwnKey",
                      {.keyState = Key::valid, .transport = Route::tallowmere, .consented = true},
                      std::nullopt},
        ReadinessCase{"signedOutWithoutKeyIsToldTheKeyIsMissing",
                      {.transport = Route::tallowmere, .consented = true},
                      R::openAIKey}),
    [](const auto& info) { return std::string(info.param.name); });

struct EngineCase {
  const char* name;
  // Empty when nothing was chosen; the table expects openAI to be in force then.
  std::optional<Engine> chosen;
  MachineClass machine;
  bool offering;
  bool onDeviceAvailable;
  // May differ from the choice: onThisComputer chosen on x86_64 yields openAI.
  Engine inForce;
};

class EngineRules : public ::testing::TestWithParam<EngineCase> {};

// Takes offering as an argument, so the offered rows can be tested whatever onThisComputerOffered
// is set to.
TEST_P(EngineRules, OnDeviceOnlyWhereOfferedAndOnArm) {
  const auto& c = GetParam();
  EXPECT_TRUE(EngineRule::isAvailable(Engine::openAI, c.machine, c.offering));
  EXPECT_EQ(EngineRule::isAvailable(Engine::onThisComputer, c.machine, c.offering), c.onDeviceAvailable);
  EXPECT_EQ(EngineRule::engine(c.chosen, c.machine, c.offering), c.inForce);
}

// The first three rows keep the same choice and vary machine and offering, showing that arm64 and
// offering are both needed. The last two have the on-device engine available yet expect openAI, so
// availability by itself must not switch the engine.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineRules,
    ::testing::Values(
        EngineCase{"x86NeverWhateverIsOffered", Engine::onThisComputer, MachineClass::x86_64, true, false,
                   Engine::openAI},
        EngineCase{"armWhileNotOffered", Engine::onThisComputer, MachineClass::arm64, false, false, Engine::openAI},
        EngineCase{"armOffered", Engine::onThisComputer, MachineClass::arm64, true, true, Engine::onThisComputer},
        EngineCase{"nothingChosen", std::nullopt, MachineClass::arm64, true, true, Engine::openAI},
        EngineCase{"outsideChosen", Engine::openAI, MachineClass::arm64, true, true, Engine::openAI}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpeechModelsNotBuilt, AlwaysNotDownloadedWithThePlaceholderSize) {
  SpeechModelsNotBuilt models;
  EXPECT_EQ(models.state(), SpeechModelsState(SpeechModelsNotDownloaded{1'200'000'000}));
  // Shows that equality looks at the size inside the state and not just at which state it is;
  // otherwise the check above would pass for any size.
  EXPECT_NE(models.state(), SpeechModelsState(SpeechModelsNotDownloaded{0}));
  // Turning the on-device engine on makes this fail, so the switch cannot change unnoticed.
  EXPECT_FALSE(EngineRule::onThisComputerOffered);
}

}  // namespace
