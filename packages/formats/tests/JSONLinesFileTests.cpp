/*
 * Checks log files made of a head line with the envelope followed by one record per line. A small
 * record type and a kind with two upgrade steps stand in for a real log, and the tests load,
 * append to and replace files in a scratch folder. They mostly compare the exact bytes left on
 * disk, since a refused operation must leave the file as it was. The steps can report their runs
 * into a vector, which shows when an upgrade happened and when it did not.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FormatFolder.hpp"
#include "packages/formats/JSONLinesFile.hpp"

namespace {

using marlowgate::FormatEnvelope;
using marlowgate::FormatFailure;
using marlowgate::JSONLinesKind;
using marlowgate::JSONObject;
using marlowgate::JSONValue;
using marlowgate::UpgradeStep;
namespace JSONLinesFile = marlowgate::JSONLinesFile;

// Two users, so that a test can tell whether a head was kept or written anew.
const base::UUID fixtureUser = *base::UUID::fromText("0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9");
const base::UUID otherUser = *base::UUID::fromText("11111111-2222-4333-8444-555555555555");

struct Entry {
  std::string code;
  std::int64_t count = 0;
  double weight = 1;
  bool operator==(const Entry&) const = default;
};
// `code` and `count` are required, while a missing `weight` reads as 1.
void decode(marlowgate::ObjectReader& in, Entry& entry) {
  in.field("code", entry.code);
  in.field("count", entry.count);
  in.fieldOr("weight", entry.weight, 1.0);
}
void encode(marlowgate::ObjectWriter& out, const Entry& entry) {
  out.field("code", entry.code);
  out.field("count", entry.count);
  // Leaves out exactly the value that `decode` falls back to, so an entry with weight 1 is written
  // without the member and still reads back equal. NaN differs from 1, so it is handed to the
  // writer, which the test of unencodable records relies on.
  if (entry.weight != 1) out.field("weight", entry.weight);
}

// An absent member counts as success, so a line without it passes the step. An integer makes the
// step fail.
bool rename(JSONObject& object, const char* from, const char* to) {
  auto found = object.find(from);
  if (found == object.end()) return true;
  if (found->second.integer()) return false;  // a number where a name belongs cannot be upgraded
  // The value is copied under its new key before the old member that holds it is erased.
  object.insert_or_assign(to, found->second);
  object.erase(found);
  return true;
}

// Version 1 called the code "event" and the count "n".
JSONLinesKind<Entry> logKind(std::vector<std::int64_t>* ran = nullptr, bool withSecondStep = true) {
  // The step keeps the pointer, so the vector given as `ran` must outlive the kind. Null means
  // that runs are not recorded.
  std::vector<UpgradeStep> steps{{1, [ran](JSONObject& object) {
                                    if (ran) ran->push_back(1);
                                    return rename(object, "event", "code");
                                  }}};
  if (withSecondStep)
    steps.push_back({2, [ran](JSONObject& object) {
                       if (ran) ran->push_back(2);
                       // A line without "n" gets the count 0, because `decode` would refuse a
                       // record that lacks "count".
                       object.insert_or_assign("count", object.contains("n") ? object["n"] : JSONValue(0));
                       object.erase("n");
                       return true;
                     }});
  return {"sample-log", 3, steps};
}

// Compact and with sorted keys, byte for byte as a rewritten file begins.
const std::string currentHead =
    R"({"formatVersion":3,"kind":"sample-log","userID":"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9"})";

class JSONLines : public formattest::FormatFolder {};

TEST_F(JSONLines, BadLinesAreSkippedAndCountedWhileEmptyLinesAreNot) {
  auto path = put("log.jsonl", formattest::fixture("log-v3.jsonl"));
  auto contents = JSONLinesFile::load(path, logKind());
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->lines, (std::vector<Entry>{{"a", 1}, {"c", 3}}));
  EXPECT_EQ(contents->skipped, 2);
  EXPECT_EQ(contents->envelope, (FormatEnvelope{3, "sample-log", fixtureUser, std::nullopt}));
}

TEST_F(JSONLines, AnOlderFileIsUpgradedLineByLineAndRewrittenWithTheReadableLinesOnly) {
  auto path = put("log.jsonl", formattest::fixture("log-v1.jsonl"));
  std::vector<std::int64_t> ran;
  auto loaded = JSONLinesFile::load(path, logKind(&ran));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->lines, (std::vector<Entry>{{"a", 1}, {"b", 0}, {"c", 3}}));
  EXPECT_EQ(loaded->skipped, 2);                                  // "not json" and the array
  EXPECT_EQ(ran, (std::vector<std::int64_t>{1, 2, 1, 2, 1, 2}));  // every object line, both steps
  EXPECT_EQ(loaded->envelope, (FormatEnvelope{3, "sample-log", fixtureUser, std::nullopt}));
  // Loading alone rewrote the file: the head now says version 3 and the two unreadable lines are
  // gone.
  EXPECT_EQ(contents("log.jsonl"), currentHead + "\n" +
                                       R"({"code":"a","count":1})"
                                       "\n"
                                       R"({"code":"b","count":0})"
                                       "\n"
                                       R"({"code":"c","count":3})"
                                       "\n");
  // This is the name `VersionedFile` would give a kept copy of version 1. Upgrading a log leaves
  // none there.
  EXPECT_FALSE(exists("log.v1.json"));

  // The file is now at version 3, so no step runs. The skipped lines were dropped by the rewrite,
  // so they are reported by the first load and not again.
  ran.clear();
  auto again = JSONLinesFile::load(path, logKind(&ran));
  EXPECT_EQ(again->lines, loaded->lines);
  EXPECT_EQ(again->skipped, 0);
  EXPECT_TRUE(ran.empty());
}

TEST_F(JSONLines, AnUpgradeThatCannotCompleteLeavesTheFileAsItWas) {
  auto older = formattest::fixture("log-v1.jsonl");
  auto path = put("log.jsonl", older);
  std::vector<std::int64_t> ran;
  // Without the second step nothing leads from version 2 to 3.
  auto missingStep = JSONLinesFile::load(path, logKind(&ran, /*withSecondStep=*/false));
  EXPECT_EQ(missingStep.error().failure, FormatFailure::upgradeFailed);
  // The error carries the envelope as found, still at version 1.
  EXPECT_EQ(missingStep.error().envelope, (FormatEnvelope{1, "sample-log", fixtureUser, std::nullopt}));
  EXPECT_TRUE(ran.empty());  // refused before any line was read

  // The added line is valid JSON, but its "event" is a number, so `rename` returns false. Unlike
  // an unreadable line, which is skipped, a failed step stops the whole upgrade, for appending as
  // well as for loading.
  auto failing = put("failing.jsonl", older + R"({"event":7,"n":1})"
                                              "\n");
  EXPECT_EQ(JSONLinesFile::load(failing, logKind()).error().failure, FormatFailure::upgradeFailed);
  EXPECT_EQ(JSONLinesFile::append(std::vector<Entry>{{"z", 1}}, failing, logKind(), fixtureUser).error(),
            FormatFailure::upgradeFailed);
  EXPECT_EQ(contents("log.jsonl"), older);
  EXPECT_EQ(contents("failing.jsonl"), older + R"({"event":7,"n":1})"
                                               "\n");
}

// What each operation does with files whose head is missing, damaged, foreign or newer.
TEST_F(JSONLines, TheHeadDecidesTheWholeFile) {
  // The three optional failures are the expected results of the operations; nothing means success.
  struct Case {
    const char* name;
    std::optional<std::string> content;  // nothing: no file
    std::optional<FormatFailure> load, append, replace;
  };
  const std::string newerHead =
      R"({"formatVersion":4,"kind":"sample-log","userID":"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9"})";
  const std::string otherKind =
      R"({"formatVersion":3,"kind":"other-log","userID":"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9"})";
  // With 5000 characters of padding the head is longer than 4096 bytes. Loading accepts it, while
  // appending answers `notJSON`.
  const std::string longHead = R"({"formatVersion":3,"kind":"sample-log","padding":")" + std::string(5000, 'p') +
                               R"(","userID":"0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9"})";
  auto notJSON = FormatFailure::notJSON;
  auto noEnvelope = FormatFailure::noEnvelope;
  // Replacing is the most lenient: it refuses a newer file and nothing else here. Loading passes
  // over empty lines before the head, but appending does not, so a file with an empty first line
  // loads and yet cannot be appended to.
  const Case cases[] = {
      {"missing", std::nullopt, FormatFailure::notFound, std::nullopt, std::nullopt},
      {"empty", std::string(), noEnvelope, noEnvelope, std::nullopt},
      {"newlines", std::string("\n\n\n"), noEnvelope, notJSON, std::nullopt},
      {"empty first line", "\n" + currentHead + "\n", std::nullopt, notJSON, std::nullopt},
      {"head beyond 4096 bytes", longHead + "\n", std::nullopt, notJSON, std::nullopt},
      {"record first",
       std::string(R"({"code":"a","count":1})"
                   "\n"),
       noEnvelope, noEnvelope, std::nullopt},
      {"not json", std::string("garbage\n"), notJSON, notJSON, std::nullopt},
      {"other kind", otherKind + "\n", FormatFailure::wrongType, FormatFailure::wrongType, std::nullopt},
      {"newer", newerHead + "\n", FormatFailure::newerVersion, FormatFailure::newerVersion,
       FormatFailure::newerVersion},
  };
  const std::vector<Entry> entries{{"x", 1}};
  for (const auto& c : cases) {
    auto expectResult = [&](const char* operation, auto result, std::optional<FormatFailure> expected) {
      if (expected) {
        // An unexpected success becomes an empty optional, which differs from the expected failure
        // and so is reported.
        EXPECT_EQ(result ? std::nullopt : std::optional(result.error()), expected) << c.name << " " << operation;
      } else {
        EXPECT_TRUE(result) << c.name << " " << operation;
      }
    };
    // Puts the file back as the case describes it, or removes it if the case has none, so that the
    // replacement does not start from what the append left.
    auto reset = [&] {
      std::filesystem::remove(folder_ / "log.jsonl");
      if (c.content) put("log.jsonl", *c.content);
    };
    auto path = folder_ / "log.jsonl";
    reset();
    auto loaded = JSONLinesFile::load(path, logKind());
    // The error of `load` also carries an envelope. Reducing it to the failure lets one lambda
    // check all three operations.
    expectResult("load", loaded ? std::expected<void, FormatFailure>() : std::unexpected(loaded.error().failure),
                 c.load);
    if (c.content) {
      // No reset follows before the append, so this also confirms that the append starts from the
      // original content.
      EXPECT_EQ(contents("log.jsonl"), *c.content) << c.name;
    }

    auto appended = JSONLinesFile::append(entries, path, logKind(), fixtureUser);
    expectResult("append", appended, c.append);
    if (c.append && c.content) {
      EXPECT_EQ(contents("log.jsonl"), *c.content) << c.name;
    }

    reset();
    // Uses the other user, so that the check below proves the head was written by this call and
    // not kept.
    auto replaced = JSONLinesFile::replace(entries, path, logKind(), otherUser);
    expectResult("replace", replaced, c.replace);
    if (c.replace) {
      EXPECT_EQ(contents("log.jsonl"), *c.content) << c.name;
    } else {
      auto after = JSONLinesFile::load(path, logKind());
      ASSERT_TRUE(after) << c.name;
      EXPECT_EQ(after->lines, entries);
      EXPECT_EQ(after->envelope.userID, otherUser);
    }
  }
}

TEST_F(JSONLines, AppendingAfterATornLineStartsOnALineOfItsOwn) {
  auto torn = formattest::fixture("log-torn.jsonl");
  auto path = put("log.jsonl", torn);
  // The text appended begins with a newline that ends the torn line. Without it, the first new
  // record would run into the damaged one and both would be lost.
  ASSERT_TRUE(JSONLinesFile::append(std::vector<Entry>{{"d", 4}, {"e", 5, 0.5}}, path, logKind(), otherUser));
  EXPECT_EQ(contents("log.jsonl"), torn +
                                       "\n"
                                       R"({"code":"d","count":4})"
                                       "\n"
                                       R"({"code":"e","count":5,"weight":0.5})"
                                       "\n");
  auto loaded = JSONLinesFile::load(path, logKind());
  EXPECT_EQ(loaded->lines, (std::vector<Entry>{{"a", 1}, {"d", 4}, {"e", 5, 0.5}}));
  // The torn line is not repaired; it stays in the file and counts as skipped.
  EXPECT_EQ(loaded->skipped, 1);
  EXPECT_EQ(loaded->envelope.userID, fixtureUser);  // the head is kept, whatever user is passed
}

TEST_F(JSONLines, AppendingNothingOnlyMendsAMissingFinalNewline) {
  auto torn = formattest::fixture("log-torn.jsonl");
  auto path = put("log.jsonl", torn);
  ASSERT_TRUE(JSONLinesFile::append(std::vector<Entry>{}, path, logKind(), fixtureUser));
  EXPECT_EQ(contents("log.jsonl"), torn + "\n");
  // The second call finds the final newline in place and adds nothing.
  ASSERT_TRUE(JSONLinesFile::append(std::vector<Entry>{}, path, logKind(), fixtureUser));
  EXPECT_EQ(contents("log.jsonl"), torn + "\n");
}

TEST_F(JSONLines, AppendCreatesAMissingFileAndUpgradesAnOlderOneKeepingItsUser) {
  auto fresh = folder_ / "fresh.jsonl";
  // With no file there is no head to keep, so the user passed in becomes the file's user.
  ASSERT_TRUE(JSONLinesFile::append(std::vector<Entry>{{"a", 1}}, fresh, logKind(), otherUser));
  EXPECT_EQ(contents("fresh.jsonl"),
            R"({"formatVersion":3,"kind":"sample-log","userID":"11111111-2222-4333-8444-555555555555"})"
            "\n"
            R"({"code":"a","count":1})"
            "\n");

  auto path = put("log.jsonl", formattest::fixture("log-v1.jsonl"));
  // The older file is upgraded first and the new record follows its lines. The head keeps its own
  // user although another is passed.
  ASSERT_TRUE(JSONLinesFile::append(std::vector<Entry>{{"d", 4}}, path, logKind(), otherUser));
  auto loaded = JSONLinesFile::load(path, logKind());
  EXPECT_EQ(loaded->envelope, (FormatEnvelope{3, "sample-log", fixtureUser, std::nullopt}));
  EXPECT_EQ(loaded->lines, (std::vector<Entry>{{"a", 1}, {"b", 0}, {"c", 3}, {"d", 4}}));
}

TEST_F(JSONLines, NothingIsWrittenWhenARecordCannotBeEncodedOrTheFolderIsMissing) {
  auto path = put("log.jsonl", formattest::fixture("log-v3.jsonl"));
  // The first record is fine and the second holds a NaN. The unchanged file shows that the good
  // one is not written on its own.
  std::vector<Entry> bad{{"ok", 1}, {"nan", 2, std::nan("")}};
  EXPECT_EQ(JSONLinesFile::append(bad, path, logKind(), fixtureUser).error(), FormatFailure::couldNotWrite);
  EXPECT_EQ(JSONLinesFile::replace(bad, path, logKind(), fixtureUser).error(), FormatFailure::couldNotWrite);
  EXPECT_EQ(contents("log.jsonl"), formattest::fixture("log-v3.jsonl"));

  // Neither operation creates the parent folder.
  auto inMissingFolder = folder_ / "missing" / "log.jsonl";
  EXPECT_EQ(JSONLinesFile::append(std::vector<Entry>{{"a", 1}}, inMissingFolder, logKind(), fixtureUser).error(),
            FormatFailure::couldNotWrite);
  EXPECT_EQ(JSONLinesFile::replace(std::vector<Entry>{{"a", 1}}, inMissingFolder, logKind(), fixtureUser).error(),
            FormatFailure::couldNotWrite);
  EXPECT_FALSE(exists("missing"));
}

TEST_F(JSONLines, LinesAreCompactSortedAndKeepSlashes) {
  auto path = folder_ / "log.jsonl";
  // The slash must come out as "/", not as an escaped "\/", and the weight is written because it
  // is not 1.
  ASSERT_TRUE(JSONLinesFile::replace(std::vector<Entry>{{"a/b", 1, 2.5}}, path, logKind(), fixtureUser));
  EXPECT_EQ(contents("log.jsonl"), currentHead +
                                       "\n"
                                       R"({"code":"a/b","count":1,"weight":2.5})"
                                       "\n");
}

}  // namespace
