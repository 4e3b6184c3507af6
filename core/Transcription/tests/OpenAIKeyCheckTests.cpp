/*
 * Checks how the answer to a key check becomes an outcome, which keys and addresses are turned
 * away before anything is sent, and where the question goes. A scripted transport takes the place
 * of the network: it gives one fixed answer and records what it was asked. That record separates a
 * key refused unasked from one the service rejected.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Transcription/OpenAIKeyCheck.hpp"

namespace {

using tallowmere::KeyCheckOutcome;
using tallowmere::OpenAIKeyCheck;

using Answer = tallowmere::KeyCheckTransport::Answer;

class ScriptedKeyCheckTransport final : public tallowmere::KeyCheckTransport {
 public:
  explicit ScriptedKeyCheckTransport(Answer answer) : answer_(answer) {}
  explicit ScriptedKeyCheckTransport(int status) : answer_{status} {}
  Answer ask(const std::string& address, const std::string& bearer) override {
    asked.emplace_back(address, bearer);
    return answer_;
  }
  // Address and key of each call, in order; when it is empty, nothing was sent.
  std::vector<std::pair<std::string, std::string>> asked;

 private:
  Answer answer_;
};

TEST(OpenAIKeyCheck, OnlyASuccessIsValidAndOnly401RejectsAndNoAnswerSaysWhy) {
  struct Case {
    Answer answer;
    KeyCheckOutcome outcome;
  };
  // The edges of success are tried at 299 and 300. A 403 is no verdict on the key, unlike a 401.
  // The certificate flag decides between the two outcomes that have no status.
  const std::vector<Case> cases{
      {{200, false}, KeyCheckOutcome::valid},
      {{204, false}, KeyCheckOutcome::valid},
      {{299, false}, KeyCheckOutcome::valid},
      {{300, false}, KeyCheckOutcome::couldNotCheck},
      {{401, false}, KeyCheckOutcome::rejected},
      {{400, false}, KeyCheckOutcome::couldNotCheck},
      {{403, false}, KeyCheckOutcome::couldNotCheck},
      {{404, false}, KeyCheckOutcome::couldNotCheck},
      {{429, false}, KeyCheckOutcome::couldNotCheck},
      {{500, false}, KeyCheckOutcome::couldNotCheck},
      {{503, false}, KeyCheckOutcome::couldNotCheck},
      {{std::nullopt, false}, KeyCheckOutcome::noAnswer},
      {{std::nullopt, true}, KeyCheckOutcome::certificateRefused},
  };
  for (const auto& c : cases) {
    auto transport = std::make_shared<ScriptedKeyCheckTransport>(c.answer);
    EXPECT_EQ(OpenAIKeyCheck(transport).check("sk-abc"), c.outcome) << c.answer.status.value_or(-1);
    ASSERT_EQ(transport->asked.size(), 1u);
    EXPECT_EQ(transport->asked[0], std::make_pair(std::string(OpenAIKeyCheck::endpoint), std::string("sk-abc")));
    // The mapping called on its own must agree with the full check.
    EXPECT_EQ(OpenAIKeyCheck::outcome(c.answer), c.outcome);
  }
  EXPECT_TRUE(std::string(OpenAIKeyCheck::endpoint).starts_with("https://"));
}

TEST(OpenAIKeyCheck, AKeyThatCannotGoIntoAHeaderIsRejectedUnasked) {
  // A CR LF would start a header line of its own, and the other keys hold a space, a non-ASCII
  // letter or nothing. The transport would answer 200, so a rejection can only come from the check
  // made before sending.
  for (const char* key : {"sk-abc\r\nX-Injected: 1", "sk abc", "sk-\xc3\xa9", ""}) {
    auto transport = std::make_shared<ScriptedKeyCheckTransport>(200);
    EXPECT_EQ(OpenAIKeyCheck(transport).check(key), KeyCheckOutcome::rejected) << key;
    EXPECT_TRUE(transport->asked.empty());
  }
}

TEST(OpenAIKeyCheck, TheKeyIsCheckedAtTheModelsDocumentsAddressAndOnlyOverHttps) {
  struct Case {
    const char* baseURL;
    std::optional<std::string> asked;  // none: not sent at all
  };
  // The path is joined with one slash whether or not the base ends in one. A refused address gives
  // couldNotCheck, not rejected, because nothing was learned about the key.
  const std::vector<Case> cases{
      {"https://speech.example/", "https://speech.example/v1/models"},
      {"https://127.0.0.1:8443", "https://127.0.0.1:8443/v1/models"},
      {"http://speech.example/", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto transport = std::make_shared<ScriptedKeyCheckTransport>(200);
    const auto outcome = OpenAIKeyCheck(transport, c.baseURL).check("sk-abc");
    EXPECT_EQ(outcome, c.asked ? KeyCheckOutcome::valid : KeyCheckOutcome::couldNotCheck) << c.baseURL;
    ASSERT_EQ(transport->asked.size(), c.asked ? 1u : 0u) << c.baseURL;
    if (c.asked) {
      EXPECT_EQ(transport->asked[0].first, *c.asked);
    }
  }
}

}  // namespace
