/*
 * Exercises the models document: loading and its rules, defaults, the fall back to the built-in
 * values, encoding, and the choice of model and part length; a few address checks follow. Many
 * cases take one valid JSON text and replace a single stretch of it, so a wrong result points to
 * that change. The tests of the installed document read real files, from a temporary folder or
 * from the source tree's resources.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "base/AddressPath.hpp"
#include "base/Files.hpp"
#include "core/Transcription/OpenAIModels.hpp"
#include "core/Transcription/SecureAddress.hpp"
#include "testsupport/SourceFolder.hpp"

namespace {

using tallowmere::OpenAIModels;
using tallowmere::RecordingSource;
using Failure = OpenAIModels::LoadFailure;

// A complete document; each case replaces or removes one member.
std::string document(const std::string& replace = "", const std::string& with = "") {
  std::string text = R"({
    "formatVersion": 3, "kind": "openai-models", "diarizeModel": "model-a",
    "baseURL": "https://speech.example/api/", "partSeconds": 300, "referenceClipMinSeconds": 2,
    "referenceClipMaxSeconds": 8, "maxReferences": 2, "audioSecondsPerSecond": 3.5,
    "progressStopFraction": 0.8, "importPartSeconds": 120})";
  if (!replace.empty()) {
    // Only the first match is replaced, and it must agree to the character, spaces and line breaks
    // included. A miss is reported as a failure, because an unchanged document would otherwise
    // load and let a case that expects success pass without testing anything.
    auto at = text.find(replace);
    if (at == std::string::npos)
      ADD_FAILURE() << "no " << replace;
    else
      text.replace(at, replace.size(), with);
  }
  return text;
}

std::expected<OpenAIModels, Failure> load(const std::string& text) { return OpenAIModels::load(base::bytesOf(text)); }

TEST(OpenAIModels, ACompleteDocumentLoadsAsWritten) {
  auto models = load(document());
  ASSERT_TRUE(models);
  // The values go by position in the order of the members, not of the JSON text:
  // importPartSeconds, 120, comes right after partSeconds, 300, though it is written last in the
  // document.
  OpenAIModels expected{3, "openai-models", "model-a", "https://speech.example/api/", 300, 120, 2, 8, 2, 3.5, 0.8};
  EXPECT_EQ(*models, expected);
}

TEST(OpenAIModels, MissingOptionalKeysTakeTheirDefaults) {
  // The stretch removed begins at the comma before the first optional key, so what remains is
  // still valid JSON. It runs over a line break and has to follow the layout of the text in
  // document().
  auto text = document(R"(, "audioSecondsPerSecond": 3.5,
    "progressStopFraction": 0.8, "importPartSeconds": 120)",
                       "");
  auto models = load(text);
  ASSERT_TRUE(models);
  EXPECT_EQ(models->importPartSeconds, 300);
  EXPECT_EQ(models->audioSecondsPerSecond, 2.7);
  EXPECT_EQ(models->progressStopFraction, 0.9);
  // For an optional key null counts as absent; for a required one it is a missing field, as the
  // table in the next test shows.
  auto nulls = load(document(R"("importPartSeconds": 120)", R"("importPartSeconds": null)"));
  ASSERT_TRUE(nulls);
  EXPECT_EQ(nulls->importPartSeconds, 300);
}

TEST(OpenAIModels, EachBrokenRuleGivesItsFailure) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<Failure> failure;  // none: it loads
  };
  // Several rows sit on the edge of a rule: a stop fraction of 1 loads and 0 does not, equal clip
  // limits load, and so does a maximum of 0 references. The version has only its upper limit
  // tested, 3 being accepted and 4 refused. A value of the wrong type, such as "300" in quotes,
  // gives the same failure as text that is not JSON at all.
  const std::vector<Case> cases{
      {"version 4 is newer", document(R"("formatVersion": 3)", R"("formatVersion": 4)"), Failure::newerVersion},
      {"version 1 loads as read", document(R"("formatVersion": 3)", R"("formatVersion": 1)"), std::nullopt},
      {"another kind", document(R"("kind": "openai-models")", R"("kind": "transcript")"), Failure::wrongKind},
      {"no base address", document(R"("baseURL": "https://speech.example/api/",)", ""), Failure::fieldMissing},
      {"a required key null", document(R"("maxReferences": 2)", R"("maxReferences": null)"), Failure::fieldMissing},
      {"part length as text", document(R"("partSeconds": 300)", R"("partSeconds": "300")"), Failure::notJSON},
      {"not JSON", "{ formatVersion: 3", Failure::notJSON},
      {"a top-level array", "[1, 2]", Failure::notJSON},
      {"a document of just null", "null", Failure::notJSON},
      {"an empty object", "{}", Failure::fieldMissing},
      {"stop fraction 1 loads", document(R"("progressStopFraction": 0.8)", R"("progressStopFraction": 1)"),
       std::nullopt},
      {"stop fraction 0", document(R"("progressStopFraction": 0.8)", R"("progressStopFraction": 0)"),
       Failure::outOfRange},
      {"stop fraction 1.5", document(R"("progressStopFraction": 0.8)", R"("progressStopFraction": 1.5)"),
       Failure::outOfRange},
      {"clip limits equal", document(R"("referenceClipMaxSeconds": 8)", R"("referenceClipMaxSeconds": 2)"),
       std::nullopt},
      {"clip minimum above maximum", document(R"("referenceClipMaxSeconds": 8)", R"("referenceClipMaxSeconds": 1)"),
       Failure::outOfRange},
      {"no references allowed", document(R"("maxReferences": 2)", R"("maxReferences": 0)"), std::nullopt},
      {"negative references", document(R"("maxReferences": 2)", R"("maxReferences": -1)"), Failure::outOfRange},
      {"empty model", document(R"("diarizeModel": "model-a")", R"("diarizeModel": "")"), Failure::outOfRange},
      {"empty address", document(R"("https://speech.example/api/")", R"("")"), Failure::outOfRange},
      {"zero part length", document(R"("partSeconds": 300)", R"("partSeconds": 0)"), Failure::outOfRange},
      {"zero import part length", document(R"("importPartSeconds": 120)", R"("importPartSeconds": 0)"),
       Failure::outOfRange},
      {"zero speed", document(R"("audioSecondsPerSecond": 3.5)", R"("audioSecondsPerSecond": 0)"), Failure::outOfRange},
      // The key goes to this address: it must never travel in the clear.
      {"plain http address", document("https://speech.example", "http://speech.example"), Failure::outOfRange},
      {"address without host", document("https://speech.example/api/", "https:///api/"), Failure::outOfRange},
      {"address with credentials", document("https://speech.example", "https://me:pw@speech.example"),
       Failure::outOfRange},
      {"address with a space", document("https://speech.example", "https://speech example"), Failure::outOfRange},
  };
  for (const auto& c : cases) {
    auto models = load(c.text);
    if (c.failure) {
      // Asserted first, because error() may be read only when there is no value.
      ASSERT_FALSE(models) << c.name;
      EXPECT_EQ(models.error(), *c.failure) << c.name;
    } else {
      EXPECT_TRUE(models) << c.name;
    }
  }
}

TEST(OpenAIModels, TheInstalledFileIsUsedOnlyWhenItLoads) {
  // The process id keeps test runs going on at the same time out of each other's folder. The steps
  // below share the folder and depend on their order: no file yet, then a document that is too
  // new, then a valid one written over it.
  auto folder = std::filesystem::temp_directory_path() / ("tallowmere-models-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  auto missing = OpenAIModels::shipped(folder);
  EXPECT_FALSE(missing.loaded);
  EXPECT_EQ(missing.models, OpenAIModels::builtIn());

  ASSERT_TRUE(base::files::writeAtomically(folder / "OpenAIModels.json",
                                           document(R"("formatVersion": 3)", R"("formatVersion": 9)")));
  auto newer = OpenAIModels::shipped(folder);
  EXPECT_FALSE(newer.loaded);
  // A refused document is set aside whole; none of its values, such as "model-a", are mixed into
  // the built-in ones.
  EXPECT_EQ(newer.models, OpenAIModels::builtIn());

  ASSERT_TRUE(base::files::writeAtomically(folder / "OpenAIModels.json", document()));
  auto installed = OpenAIModels::shipped(folder);
  EXPECT_TRUE(installed.loaded);
  EXPECT_EQ(installed.models.diarizeModel, "model-a");
  std::filesystem::remove_all(folder);
}

TEST(OpenAIModels, TheInstalledDocumentIsTheBuiltInOne) {
  auto installed = OpenAIModels::shipped(tallowmere::testsupport::sourceFolder() / "resources");
  // Checked apart from the values, since the built-in document is also what comes back when the
  // file cannot be loaded, and the comparison alone would then pass. A value changed in the
  // resource has to be changed in the built-in document too, and the other way round.
  EXPECT_TRUE(installed.loaded);
  EXPECT_EQ(installed.models, OpenAIModels::builtIn());
}

TEST(OpenAIModels, TheBuiltInDocumentPassesItsOwnRules) {
  // A round trip through text: it fails if a built-in value breaks a loading rule or does not come
  // back from its written form unchanged.
  auto models = OpenAIModels::load(base::bytesOf(OpenAIModels::builtIn().encoded()));
  ASSERT_TRUE(models);
  EXPECT_EQ(*models, OpenAIModels::builtIn());
}

TEST(OpenAIModels, EncodedSortsKeysLeavesSlashesAndEndsWithOneLineFeed) {
  auto text = OpenAIModels::builtIn().encoded();
  // The size is asserted because size() - 2 below would wrap round on a shorter text.
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_NE(text[text.size() - 2], '\n');
  EXPECT_NE(text.find("https://"), std::string::npos);
  std::vector<std::size_t> at;
  // The keys are listed alphabetically, so the positions collected from the text must rise from
  // one to the next.
  for (const char* key :
       {"audioSecondsPerSecond", "baseURL", "diarizeModel", "formatVersion", "importPartSeconds", "kind",
        "maxReferences", "partSeconds", "progressStopFraction", "referenceClipMaxSeconds", "referenceClipMinSeconds"})
    at.push_back(text.find(std::string("\"") + key + "\""));
  // Has to come before the order check: npos is the largest position there is, so a missing last
  // key would still look sorted.
  EXPECT_EQ(std::ranges::find(at, std::string::npos), at.end()) << text;
  EXPECT_TRUE(std::ranges::is_sorted(at)) << text;
  EXPECT_EQ(OpenAIModels::fieldPaths().size(), 11u);
  // The paths keep an order of their own, which is not the sorted one of the encoded text:
  // importPartSeconds is last here and fifth there.
  EXPECT_EQ(OpenAIModels::fieldPaths().back(), "importPartSeconds");
}

TEST(OpenAIModels, WithReplacesOnlyTheModelAndOnlyByAText) {
  auto base = OpenAIModels::builtIn();
  EXPECT_EQ(base.with(std::nullopt), base);
  EXPECT_EQ(base.with(""), base);
  // An empty text counts as no model given, but two spaces are taken as they are, with no
  // trimming.
  auto spaces = base.with("  ");
  EXPECT_EQ(spaces.diarizeModel, "  ");
  // With the model put back, one comparison shows that no other member was changed.
  spaces.diarizeModel = base.diarizeModel;
  EXPECT_EQ(spaces, base);
}

TEST(OpenAIModels, AnImportedFileHasItsOwnPartLength) {
  auto models = *load(document());
  // Only the file source takes the import length; both recorded tracks keep partSeconds.
  EXPECT_EQ(models.partSecondsFor(RecordingSource::file), 120);
  EXPECT_EQ(models.partSecondsFor(RecordingSource::microphone), 300);
  EXPECT_EQ(models.partSecondsFor(RecordingSource::system), 300);
}

TEST(SecureAddress, PathsJoinWithExactlyOneSlash) {
  // The three joins cover a slash at the end of the base, none at all, and one at the start of the
  // path.
  EXPECT_EQ(base::appendingPath("https://a.example/", "v1/models"), "https://a.example/v1/models");
  EXPECT_EQ(base::appendingPath("https://a.example", "v1/models"), "https://a.example/v1/models");
  EXPECT_EQ(base::appendingPath("https://a.example/api", "/v1/x"), "https://a.example/api/v1/x");
  EXPECT_TRUE(tallowmere::isSecureAddress("HTTPS://a.example:8443"));
  EXPECT_FALSE(tallowmere::isSecureAddress("https://"));
  EXPECT_FALSE(tallowmere::isSecureAddress("HTTPS://a.example:84x3"));
  EXPECT_FALSE(tallowmere::isSecureAddress("HTTP"));
}

}  // namespace
