/*
 * Puts the rules on a `DoubleRuleKnobs` that the base class and this class share, and forwards
 * most calls to it: tests change the knobs here and the rules see the change at their next
 * question. Construction also plugs in a canned transcription and a callback that passes sign-in
 * codes to the current `codeSent` knob.
 */
#include "core/ServiceDouble/FakeService.hpp"

#include <utility>

#include "core/Service/Wire.hpp"
#include "core/ServiceDouble/DoubleRuleKnobs.hpp"
#include "core/ServiceRules/ScriptedApprover.hpp"
#include "core/ServiceRules/TranscriptionRelay.hpp"

namespace tallowmere {

namespace {

// The double's own transcription: every counted part is answered with the one fixed transcript.
class FakeServiceOwnTranscription final : public TranscriptionRelay {
 public:
  // The audio and the stop token are ignored, so the answer is immediate and the same for any
  // input.
  TransportOutcome relay(base::ByteView, std::stop_token) override {
    return TransportReply{200, FakeService::transcribedReply(), {{"Content-Type", "application/json"}}, std::nullopt};
  }
};

// The scripted approving device's session, as a computer of the account would have one.
constexpr std::string_view fakeServiceScriptKind = "linux";
constexpr std::string_view fakeServiceScriptModel = "ThinkPad X1 Carbon";

}  // namespace

// The knobs are made here and passed on, because the base class and the member must receive the
// same object.
FakeService::FakeService(RulesClock now) : FakeService(std::move(now), std::make_shared<DoubleRuleKnobs>()) {}

// The base is initialised first and takes a copy of the pointer; only then is it moved into the
// member. Moving it in the base's initialiser would leave `knobs_` null.
FakeService::FakeService(RulesClock now, std::shared_ptr<DoubleRuleKnobs> knobs)
    : ServiceRules(std::move(now), knobs), knobs_(std::move(knobs)) {
  setTranscriptionRelay(std::make_shared<FakeServiceOwnTranscription>());
  // The codes go wherever the knob `codeSent` says at the moment each is sent.
  setCodeSent([knobs = std::weak_ptr<DoubleRuleKnobs>(knobs_)](const RulesSentCode& sent) {
    // The callback holds the knobs weakly, so it doesn't extend their life, and a code sent after
    // they are gone is dropped.
    const auto held = knobs.lock();
    if (!held) return;
    // Read afresh for each code, so a hook set after construction works. It is a copy, called with
    // the knobs' lock released.
    const auto hook = held->read().codeSent;
    if (hook) hook(sent);
  });
}

FakeService::~FakeService() = default;

DoubleKnobs FakeService::knobs() const { return knobs_->read(); }

void FakeService::changeKnobs(const std::function<void(DoubleKnobs&)>& change) { knobs_->change(change); }

std::vector<RulesRequest> FakeService::requests() const { return knobs_->requestsTaken(); }

std::vector<base::Bytes> FakeService::objectBodies() const { return knobs_->bodies(); }

std::vector<RulesPartPut> FakeService::partPuts() const { return knobs_->partPuts(); }

void FakeService::seed(const std::function<void(RulesTables&, RulesDataTables&)>& change) { changeTables(change); }

void FakeService::setScriptedApprover(std::shared_ptr<ScriptedApprover> script) {
  knobs_->setApprover(std::move(script));
}

std::shared_ptr<ScriptedApprover> FakeService::scriptedApprover() const { return knobs_->approver(); }

void FakeService::signInScriptedApprover(const std::string& email) {
  // The local pointer keeps this script alive through the sign-in, even if another thread replaces
  // it.
  const auto script = knobs_->approver();
  if (!script) return;
  signInDevice(email, ServiceDevice{script->deviceID(), std::string(fakeServiceScriptKind), std::nullopt, std::nullopt,
                                    std::string(fakeServiceScriptModel)});
}

base::Bytes FakeService::transcribedReply() {
  using marlowgate::JSONArray;
  using marlowgate::JSONObject;
  auto segment = [](const char* id, int start, int end, const char* text) {
    return JSONObject{{"type", "transcript.text.segment"},
                      {"id", id},
                      {"start", start},
                      {"end", end},
                      {"text", text},
                      {"speaker", "A"}};
  };
  // The two segments, joined by a space, spell out `transcribedPhrase`, and the second starts at 2
  // where the first ends. Changing the phrase means changing them as well.
  const JSONObject reply{{"text", transcribedPhrase},
                         {"segments", JSONArray{segment("seg_0", 0, 2, "Seven lanterns drift"),
                                                segment("seg_1", 2, 4, "past the copper weir.")}},
                         {"usage", JSONObject{{"type", "tokens"}, {"input_tokens", 40}, {"output_tokens", 12}}}};
  // Should encoding fail, the reply has an empty body, still sent by the relay above with status
  // 200.
  return Wire::encode(reply).value_or(base::Bytes{});
}

}  // namespace tallowmere
