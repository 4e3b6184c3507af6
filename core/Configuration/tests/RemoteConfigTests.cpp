/*
 * Checks how a configuration document is turned into switches, flags, models and limits, and how
 * the holder moves configurations from waiting to applied. Most tests start from the good fixture
 * document, change one section and decode it again from text, so the values pass through the real
 * decoder. The stricter file check, the readers of build settings and the installed document are
 * tested beside them. The holder is tested alone, without the model that normally drives it.
 */
#include <gtest/gtest.h>

#include "base/Base64.hpp"
#include "base/Files.hpp"
#include "core/Configuration/RemoteConfig.hpp"
#include "core/Configuration/RemoteConfigHolder.hpp"
#include "packages/config/tests/ConfigFixtures.hpp"
#include "testsupport/SourceFolder.hpp"

namespace {

using namespace tallowmere;
using marlowgate::ConfigDocument;
using marlowgate::ConfigSource;
using marlowgate::JSONArray;
using marlowgate::JSONObject;

// Encodes the object to text and decodes it as a document. No signature is involved; envelopes are
// covered by the model's tests.
RemoteConfig configOf(const JSONObject& object) {
  auto document = ConfigDocument::decode(base::bytesOf(configfixtures::text(object)));
  EXPECT_TRUE(document) << document.error().text();
  return RemoteConfig{*document};
}

// Replaces the fixture's own switches, so the test's entries are the complete list.
JSONObject withKillSwitches(JSONArray switches) {
  auto object = configfixtures::goodDocument();
  object["killSwitches"] = std::move(switches);
  return object;
}

// Of two entries for pdf_export the first gives message and link, and "PDF_export" matches no
// feature. A link that is not an address is dropped while its switch stays in effect, so a bad
// link cannot turn a feature back on.
TEST(RemoteConfig, KillSwitchesMatchTheExactLiteralAndTheFirstEntryCounts) {
  auto config = configOf(withKillSwitches({
      JSONObject{{"feature", "pdf_export"}, {"message", "first"}, {"link", "https://example.org/pdf"}},
      JSONObject{{"feature", "pdf_export"}, {"message", "second"}},
      JSONObject{{"feature", "PDF_export"}, {"message", "capitals"}},
      JSONObject{{"feature", "openai_transcription"}, {"message", "off"}, {"link", "not an address"}},
  }));
  EXPECT_EQ(config.killSwitch(TallowmereFeature::pdfExport),
            (KillSwitch{TallowmereFeature::pdfExport, "first", "https://example.org/pdf"}));
  EXPECT_EQ(config.openAIKillSwitch(), (KillSwitch{TallowmereFeature::openAITranscription, "off", std::nullopt}));
  EXPECT_FALSE(config.localKillSwitch());
  EXPECT_FALSE(config.killSwitch(TallowmereFeature::sync));
  // The count is of entries in the document, not of features switched off: the duplicate and the
  // unmatched name are included, giving 4 where two features are off.
  EXPECT_EQ(config.killSwitchCount(), 4);
}

TEST(RemoteConfig, FlagsAndModelsReadWithTheirDefaults) {
  auto object = configfixtures::goodDocument();
  object["flags"] = JSONObject{{"on", true}, {"off", false}};
  object["models"] = JSONObject{{"transcription", ""}};
  auto config = configOf(object);
  EXPECT_TRUE(config.flag("on"));
  EXPECT_FALSE(config.flag("off"));
  // A flag the document does not mention reads as off.
  EXPECT_FALSE(config.flag("absent"));
  EXPECT_EQ(config.transcriptionModel(), std::nullopt);
  EXPECT_EQ(RemoteConfig{RemoteConfig::builtIn()}.transcriptionModel(), "gpt-4o-transcribe-diarize");
}

// The section is read as a whole or not at all: one required member missing gives no allowance,
// not one with zeros in it. The daily limit is optional, so leaving it out does not count as
// incomplete.
TEST(RemoteConfig, TranscriptionSectionReadsOnlyWhenComplete) {
  JSONObject section{{"perAccountMonthlySeconds", 36000},
                     {"allMonthlyCents", 500000},
                     {"alertShare", 0.8},
                     {"priceMillicentsPerMinute", 600},
                     {"model", "model-a"},
                     {"maxPartBytes", 25000000},
                     {"timeoutSeconds", 1800}};
  auto object = configfixtures::goodDocument();
  object["transcription"] = section;
  auto allowance = configOf(object).transcriptionAllowance();
  ASSERT_TRUE(allowance);
  EXPECT_EQ(allowance->model, "model-a");
  EXPECT_EQ(allowance->perAccountDailySeconds, std::nullopt);
  EXPECT_DOUBLE_EQ(allowance->alertShare, 0.8);

  // Taken from the complete section, so the absent model is the sole difference.
  auto missingModel = section;
  missingModel.erase("model");
  object["transcription"] = missingModel;
  EXPECT_FALSE(configOf(object).transcriptionAllowance());
  // A section of the wrong type gives no allowance, and the document around it still decodes.
  object["transcription"] = "not an object";
  EXPECT_FALSE(configOf(object).transcriptionAllowance());
  EXPECT_FALSE(RemoteConfig{RemoteConfig::builtIn()}.transcriptionAllowance());
}

// RemoteConfig::problem returns nullopt for a usable file and otherwise a text naming what is
// wrong. Unlike decoding, it demands a transcription section that reads and a model that agrees
// with the models section.
TEST(RemoteConfig, FileCheckIsStricterThanTheDocumentCheck) {
  JSONObject section{{"perAccountMonthlySeconds", 1},
                     {"allMonthlyCents", 1},
                     {"alertShare", 0.5},
                     {"priceMillicentsPerMinute", 1},
                     {"model", "model-a"},
                     {"maxPartBytes", 1},
                     {"timeoutSeconds", 1}};
  // The other documents are copies of this one with a single change, so the expected text can come
  // from that change alone.
  auto complete = configfixtures::goodDocument();
  complete["transcription"] = section;
  auto otherModel = complete;
  // The transcription section still says "model-a", so the two places disagree.
  otherModel["models"] = JSONObject{{"transcription", "model-b"}};
  auto newer = complete;
  newer["formatVersion"] = 4;
  auto unknown = complete;
  unknown["killSwitches"] = JSONArray{JSONObject{{"feature", "teleport"}, {"message", "m"}}};
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"complete", configfixtures::text(complete), std::nullopt},
      {"built-in document", *RemoteConfig::builtIn().encode(), "the transcription section does not read"},
      {"models differ", configfixtures::text(otherModel), "models.transcription differs from transcription.model"},
      {"newer", configfixtures::text(newer), "newerFormat(4)"},
      {"not JSON", "{", "unreadable(\"not a JSON object\")"},
      {"unknown feature", configfixtures::text(unknown), "unreadable(\"unknown feature teleport\")"},
  };
  for (const auto& c : cases) EXPECT_EQ(RemoteConfig::problem(base::bytesOf(c.text)), c.expected) << c.name;
}

// A public key is accepted only if its text decodes to exactly 32 bytes; a length of 31 or 33 is
// refused, not padded or cut.
TEST(RemoteConfig, BuildReadersKeepOnlyUsableValues) {
  auto key32 = base::base64::encode(base::Bytes(32, 7));
  struct Case {
    const char* name;
    std::optional<std::string> text;
    bool usable;
  };
  const Case cases[] = {
      {"32 bytes", key32, true},
      {"31 bytes", base::base64::encode(base::Bytes(31, 7)), false},
      {"33 bytes", base::base64::encode(base::Bytes(33, 7)), false},
      {"not base64", "%%%%", false},
      {"absent", std::nullopt, false},
      {"empty", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(RemoteConfig::publicKey(c.text).has_value(), c.usable) << c.name;

  // With no service address the environment is staging. With one, a host that begins with the
  // prefix gives staging and another host gives production.
  EXPECT_EQ(RemoteConfig::environment(std::nullopt, "staging."), "staging");
  EXPECT_EQ(RemoteConfig::environment("https://staging.example.org/api", "staging."), "staging");
  EXPECT_EQ(RemoteConfig::environment("https://api.example.org", "staging."), "production");
  // User name and port are set aside before the host is compared, so neither hides the prefix.
  EXPECT_EQ(RemoteConfig::environment("https://user@staging.example.org:8443", "staging."), "staging");
  // The prefix is looked for in the host only, never in the path.
  EXPECT_EQ(RemoteConfig::environment("https://api.example.org/staging.x", "staging."), "production");
}

// The document exists twice, as a file in the resources and in the code. This test ties them
// together: a change to one must be made to the other.
TEST(RemoteConfig, TheInstalledDocumentIsTheBuiltInOne) {
  auto bytes = RemoteConfig::bundled(testsupport::sourceFolder() / "resources");
  ASSERT_TRUE(bytes);
  auto document = ConfigDocument::decode(*bytes);
  ASSERT_TRUE(document) << document.error().text();
  EXPECT_EQ(*document, RemoteConfig::builtIn());
  // The installed file must also pass the check of feature names, beyond merely decoding.
  EXPECT_EQ(document->problem(RemoteConfig::knownFeatures(), true), std::nullopt);
  // A folder without the file gives no bytes.
  EXPECT_FALSE(RemoteConfig::bundled("/nonexistent-folder"));
}

// At most one configuration waits at a time, and holding one leaves the applied one untouched. The
// source travels with its configuration, so applying the third also changes the source to kept.
TEST(RemoteConfigHolder, WaitingConfigurationsFollowTheirRules) {
  RemoteConfig first{RemoteConfig::builtIn()};
  auto second = configOf(configfixtures::goodDocument("2026-12-01.1"));
  auto third = configOf(configfixtures::goodDocument("2026-12-01.2"));

  RemoteConfigHolder holder;
  EXPECT_EQ(holder.applied(), first);
  EXPECT_EQ(holder.source(), ConfigSource::bundled);
  // False means that nothing was waiting and nothing changed.
  EXPECT_FALSE(holder.applyPending());

  holder.hold(second, ConfigSource::fetched);
  holder.hold(third, ConfigSource::kept);  // a newer waiting one replaces the older
  EXPECT_EQ(holder.applied(), first);
  EXPECT_TRUE(holder.applyPending());
  // Applying empties the waiting place, so a repeated call has no effect.
  EXPECT_FALSE(holder.applyPending());
  EXPECT_EQ(holder.applied(), third);
  EXPECT_EQ(holder.source(), ConfigSource::kept);

  holder.hold(second, ConfigSource::fetched);
  holder.apply(first, ConfigSource::bundled);  // a direct apply drops what waits
  EXPECT_EQ(holder.pending(), std::nullopt);
  EXPECT_EQ(holder.appliedWithSource(), std::make_pair(first, ConfigSource::bundled));
}

}  // namespace
