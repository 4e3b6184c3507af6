/*
 * Checks which document ConfigLoader settles on, the fetched, the kept or the built-in one, and
 * what it does to the kept file on disk. A test stores an envelope with keep, makes a loader and
 * gives resolve either a fetch outcome or a callable that produces one, then examines the
 * resolution and the file. Each call of loader() makes a new ConfigLoader over the same path, so
 * what one loader leaves to the next goes through the file. The folder belongs to a single test
 * and is removed after it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/Files.hpp"
#include "base/UUID.hpp"
#include "packages/config/ConfigLoader.hpp"
#include "packages/config/tests/ConfigFixtures.hpp"

namespace {

namespace fs = std::filesystem;
using marlowgate::ConfigFailure;
using marlowgate::ConfigLoader;
using marlowgate::ConfigProblem;
using marlowgate::ConfigSource;
using marlowgate::FetchOutcome;
using marlowgate::JSONObject;
using namespace configfixtures;

// Kill switches may name these features only; the one in goodDocument, pdf_export, is among them.
const std::set<std::string> known{"pdf_export", "sync"};

// The environment "any" is accepted for the built-in document, while the same word in a signed
// envelope is refused further down.
std::string bundledText() {
  auto object = goodDocument("2026-11-12.0", "any");
  object["killSwitches"] = marlowgate::JSONArray{};
  return text(object);
}

class ConfigLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random name keeps test processes running at the same time out of each other's files.
    folder = fs::temp_directory_path() / ("config-loader-" + base::UUID::random().text());
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // Passing nullopt as the key gives a loader that can verify nothing. The result of make is
  // dereferenced unchecked, so bundledText has to remain a document that make accepts.
  ConfigLoader loader(std::optional<base::Bytes> key = publicKey, std::string environment = "production") {
    return *ConfigLoader::make(base::bytesOf(bundledText()), kept(), std::move(key), std::move(environment), known);
  }
  fs::path kept() const { return folder / "remote-config.json"; }
  // A fatal assertion leaves only this helper: the test is marked as failed but runs on.
  void keep(const base::Bytes& bytes) { ASSERT_TRUE(base::files::writeAtomically(kept(), base::ByteView(bytes))); }

  fs::path folder;
};

// make reports a bad built-in document as a failure of its own instead of returning a loader,
// since the built-in copy is what the other layers fall back to.
TEST_F(ConfigLoaderTest, MakingRefusesAnUnusableBuiltInDocument) {
  // Despite its name, this document is handed to make as the built-in one. It is valid but for
  // voice_library, which is not in known.
  auto fetched = goodDocument();
  fetched["killSwitches"] = marlowgate::JSONArray{JSONObject{{"feature", "voice_library"}, {"message", "m"}}};
  struct Case {
    const char* name;
    std::string bytes;
    ConfigFailure expected;
  };
  const Case cases[] = {
      {"not JSON", "nope", ConfigFailure::unreadable("not a JSON object")},
      {"unknown feature", text(fetched), ConfigFailure::unreadable("unknown feature voice_library")},
      {"newer", R"({"formatVersion":3})", ConfigFailure::newerFormat(3)},
  };
  for (const auto& c : cases) {
    auto made = ConfigLoader::make(base::bytesOf(c.bytes), kept(), publicKey, "production", known);
    ASSERT_FALSE(made) << c.name;
    EXPECT_EQ(made.error(), c.expected) << c.name;
  }
  // The built-in copy may name any environment; a key of the wrong size is dropped, not fatal.
  auto made = ConfigLoader::make(base::bytesOf(bundledText()), kept(), base::Bytes(31, 1), "production", known);
  ASSERT_TRUE(made);
  EXPECT_FALSE(made->canFetch());
}

// A case breaks one layer and leaves those before it intact. "hello", for example, is properly
// signed, so its failure can only come from reading it as a document.
TEST_F(ConfigLoaderTest, OpeningChecksEveryLayerInOrder) {
  struct Case {
    const char* name;
    base::Bytes bytes;
    std::optional<ConfigFailure> expected;
  };
  // Differs from the known pdf_export in case alone and still counts as unknown.
  auto unknownFeature = goodDocument();
  unknownFeature["killSwitches"] = marlowgate::JSONArray{JSONObject{{"feature", "PDF_export"}, {"message", "m"}}};
  auto newer = goodDocument();
  newer["formatVersion"] = 2;
  // "any" and "staging" fail differently: the first is unreadable in a signed document, the second
  // is a valid environment that is not this loader's. The oversized case is one byte over the
  // limit, 65537 bytes of spaces, and is refused for its size before its content matters.
  const Case cases[] = {
      {"good", envelopeBytes(goodDocument()), std::nullopt},
      {"signed by another key", envelopeBytes(goodDocument(), otherSigningKey), ConfigFailure::signatureInvalid()},
      {"too large", base::Bytes(marlowgate::SignedEnvelope::sizeLimit + 1, ' '), ConfigFailure::tooLarge()},
      {"not an envelope", base::bytesOf("{}"), ConfigFailure::unreadable("not an envelope")},
      {"signed bytes that are not JSON", envelopeBytes(std::string("hello")),
       ConfigFailure::unreadable("not a JSON object")},
      {"signed with any environment", envelopeBytes(goodDocument("2026-12-01.3", "any")),
       ConfigFailure::unreadable("environment any")},
      {"signed for staging", envelopeBytes(goodDocument("2026-12-01.3", "staging")), ConfigFailure::wrongEnvironment()},
      {"unknown feature", envelopeBytes(unknownFeature), ConfigFailure::unreadable("unknown feature PDF_export")},
      {"newer format", envelopeBytes(newer), ConfigFailure::newerFormat(2)},
  };
  auto subject = loader();
  for (const auto& c : cases) {
    auto opened = subject.open(c.bytes);
    if (c.expected) {
      ASSERT_FALSE(opened) << c.name;
      EXPECT_EQ(opened.error(), *c.expected) << c.name;
    } else {
      // The streamed text is evaluated only when the expectation fails, so error() is not called
      // on a result that holds a value.
      EXPECT_TRUE(opened) << c.name << ": " << opened.error().text();
    }
  }
  // Having no key must not mean skipping the check: a correctly signed envelope is refused as
  // well.
  EXPECT_EQ(loader(std::nullopt).open(envelopeBytes(goodDocument())).error(), ConfigFailure::signatureInvalid());
}

// No version order is applied, so a properly signed older document can take the place of a later
// one: 2026-12-01.3 replaces 2027-01-01.9.
TEST_F(ConfigLoaderTest, AFetchedCopyThatVerifiesWinsAndIsKeptByteForByte) {
  keep(envelopeBytes(goodDocument("2027-01-01.9")));  // newer than what is fetched: still replaced
  auto fetched = envelopeBytes(goodDocument("2026-12-01.3"));
  auto resolution = loader().resolve(FetchOutcome::envelope(fetched));
  EXPECT_EQ(resolution.source, ConfigSource::fetched);
  EXPECT_EQ(resolution.document.version, "2026-12-01.3");
  EXPECT_TRUE(resolution.problems.empty());
  // The file holds the whole envelope and not just the document, so its signature can be verified
  // again when it is next read.
  EXPECT_EQ(base::files::readFile(kept()).value(), fetched);
  // Asked of a new loader, so the version must come from the file and not from the memory of the
  // one that fetched.
  EXPECT_EQ(loader().keptVersion(), "2026-12-01.3");
}

// A refused fetched copy leads to the kept one, and a refused kept one to the built-in document. A
// refusal adds a problem, whereas a failed fetch is reported in fetchFailure and is no problem.
TEST_F(ConfigLoaderTest, DecisionsFallBackFromFetchedToKeptToBuiltIn) {
  struct Case {
    const char* name;
    std::optional<base::Bytes> keptBytes;
    // nullopt means that no fetch took place, which leaves fetchFailure empty, unlike
    // failed("unreachable"), whose text must come back.
    std::optional<FetchOutcome> outcome;
    ConfigSource source;
    std::vector<ConfigProblem> problems;
    // A kept copy with a bad signature is deleted, but one of a newer format is refused and left
    // on disk.
    bool deleted;
    std::optional<std::string> fetchFailure;
    // Looked up on disk separately from the deleted flag, so the report and the file must agree.
    bool keptRemains;
  };
  auto good = envelopeBytes(goodDocument("2026-12-01.3"));
  auto staging = envelopeBytes(goodDocument("2026-12-02.0", "staging"));
  auto foreign = envelopeBytes(goodDocument(), otherSigningKey);
  auto newer = goodDocument();
  newer["formatVersion"] = 2;
  auto newerBytes = envelopeBytes(newer);
  // A refused fetch must not overwrite the kept copy: after the staging envelope the source is
  // kept and the good file is still there.
  const Case cases[] = {
      {"nothing at all", std::nullopt, std::nullopt, ConfigSource::bundled, {}, false, std::nullopt, false},
      {"kept copy without fetch", good, std::nullopt, ConfigSource::kept, {}, false, std::nullopt, true},
      {"unreachable with a kept copy",
       good,
       FetchOutcome::failed("unreachable"),
       ConfigSource::kept,
       {},
       false,
       "unreachable",
       true},
      {"not modified", good, FetchOutcome::notModified(), ConfigSource::kept, {}, false, std::nullopt, true},
      {"fetched for the other environment",
       good,
       FetchOutcome::envelope(staging),
       ConfigSource::kept,
       {{ConfigSource::fetched, ConfigFailure::wrongEnvironment()}},
       false,
       std::nullopt,
       true},
      {"kept copy signed by another key",
       foreign,
       std::nullopt,
       ConfigSource::bundled,
       {{ConfigSource::kept, ConfigFailure::signatureInvalid()}},
       true,
       std::nullopt,
       false},
      {"kept copy of a newer format stays",
       newerBytes,
       std::nullopt,
       ConfigSource::bundled,
       {{ConfigSource::kept, ConfigFailure::newerFormat(2)}},
       false,
       std::nullopt,
       true},
      {"both refused, fetched listed first",
       foreign,
       FetchOutcome::envelope(staging),
       ConfigSource::bundled,
       {{ConfigSource::fetched, ConfigFailure::wrongEnvironment()},
        {ConfigSource::kept, ConfigFailure::signatureInvalid()}},
       true,
       std::nullopt,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder, so a file left by the case before has to go. Removing a file
    // that does not exist is no error.
    fs::remove(kept());
    if (c.keptBytes) keep(*c.keptBytes);
    auto resolution = loader().resolve(c.outcome);
    EXPECT_EQ(resolution.source, c.source);
    EXPECT_EQ(resolution.problems, c.problems);
    EXPECT_EQ(resolution.deletedKeptCopy, c.deleted);
    EXPECT_EQ(resolution.fetchFailure, c.fetchFailure);
    EXPECT_EQ(fs::exists(kept()), c.keptRemains);
    if (c.source == ConfigSource::bundled) {
      EXPECT_EQ(resolution.document, loader().bundled());
    }
  }
}

// The first resolve deletes the foreign copy and says so; the second finds no file and therefore
// has nothing to report.
TEST_F(ConfigLoaderTest, ARemovedKeptCopyIsNotReportedAgain) {
  keep(envelopeBytes(goodDocument(), otherSigningKey));
  EXPECT_EQ(loader().keptVersion(), std::nullopt);  // asking never removes
  EXPECT_TRUE(fs::exists(kept()));
  EXPECT_TRUE(loader().resolve(std::optional<FetchOutcome>{}).deletedKeptCopy);
  auto second = loader().resolve(std::optional<FetchOutcome>{});
  EXPECT_TRUE(second.problems.empty());
  EXPECT_FALSE(second.deletedKeptCopy);
}

// A loader without a key ignores the kept file and a handed-in envelope alike. It also reports no
// problem and deletes nothing, so the good copy is still there for a loader that has the key.
TEST_F(ConfigLoaderTest, WithoutAKeyNothingButTheBuiltInDocumentIsUsed) {
  auto good = envelopeBytes(goodDocument());
  keep(good);
  auto subject = loader(std::nullopt);
  int fetches = 0;
  // As a callable the fetch is run only if resolve wants its result, and the counter shows that it
  // was never called.
  auto resolution = subject.resolve([&] {
    ++fetches;
    return FetchOutcome::envelope(good);
  });
  EXPECT_EQ(fetches, 0);
  EXPECT_EQ(resolution.source, ConfigSource::bundled);
  EXPECT_TRUE(resolution.problems.empty());
  EXPECT_EQ(subject.resolve(FetchOutcome::envelope(good)).source, ConfigSource::bundled);
  EXPECT_TRUE(fs::exists(kept()));
  EXPECT_EQ(subject.keptVersion(), std::nullopt);
}

// SetUp creates only the outer folder, so a and b are both missing and must be created before the
// envelope can be written.
TEST_F(ConfigLoaderTest, AKeptCopyInAMissingFolderIsWrittenWithItsFolder) {
  auto nested = folder / "a" / "b" / "remote-config.json";
  auto subject = *ConfigLoader::make(base::bytesOf(bundledText()), nested, publicKey, "production", known);
  int fetches = 0;
  auto resolution = subject.resolve([&] {
    ++fetches;
    return FetchOutcome::envelope(envelopeBytes(goodDocument()));
  });
  EXPECT_EQ(fetches, 1);
  EXPECT_EQ(resolution.source, ConfigSource::fetched);
  EXPECT_TRUE(fs::exists(nested));
}

}  // namespace
