#include <gtest/gtest.h>

#include <vector>

#include "core/Transcription/OpenAIKeyCheck.hpp"

namespace {

using tallowmere::KeyCheckOutcome;
using tallowmere::OpenAIKeyCheck;

class ScriptedKeyCheckTransport final : public tallowmere::KeyCheckTransport {
 public:
  explicit ScriptedKeyCheckTransport(std::optional<int> status) : status_(status) {}
  std::optional<int> status(const std::string& address, const std::string& bearer) override {
    asked.emplace_back(address, bearer);
    return status_;
  }
  std::vector<std::pair<std::string, std::string>> asked;

 private:
  std::optional<int> status_;
};

TEST(OpenAIKeyCheck, OnlyASuccessIsValidAndOnly401Rejects) {
  struct Case {
    std::optional<int> status;
    KeyCheckOutcome outcome;
  };
  const std::vector<Case> cases{
      {200, KeyCheckOutcome::valid},          {204, KeyCheckOutcome::valid},
      {299, KeyCheckOutcome::valid},          {300, KeyCheckOutcome::couldNotCheck},
      {401, KeyCheckOutcome::rejected},       {400, KeyCheckOutcome::couldNotCheck},
      {403, KeyCheckOutcome::couldNotCheck},  {404, KeyCheckOutcome::couldNotCheck},
      {429, KeyCheckOutcome::couldNotCheck},  {500, KeyCheckOutcome::couldNotCheck},
      {503, KeyCheckOutcome::couldNotCheck},  {std::nullopt, KeyCheckOutcome::couldNotCheck},
  };
  for (const auto& c : cases) {
    auto transport = std::make_shared<ScriptedKeyCheckTransport>(c.status);
    EXPECT_EQ(OpenAIKeyCheck(transport).check("sk-abc"), c.outcome) << c.status.value_or(-1);
    ASSERT_EQ(transport->asked.size(), 1u);
    EXPECT_EQ(transport->asked[0], std::make_pair(std::string(OpenAIKeyCheck::endpoint), std::string("sk-abc")));
    EXPECT_EQ(OpenAIKeyCheck::outcome(c.status), c.outcome);
  }
  EXPECT_TRUE(std::string(OpenAIKeyCheck::endpoint).starts_with("https://"));
}

TEST(OpenAIKeyCheck, AKeyThatCannotGoIntoAHeaderIsRejectedUnasked) {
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
