/*
 * Checks that a document's head can be read without knowing its kind or version, and that a local
 * file is sorted into four outcomes. The parse tests feed JSON text through headOf() and compare
 * the facts found, from the required kind, formatVersion and updatedAt to the optional ones, which
 * fall back quietly when their type is wrong. The readLocal tests write real files into a
 * temporary folder and expect a head, NotTheApps, Absent or Unreadable.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/Files.hpp"
#include "core/Formats/FileHead.hpp"

namespace tallowmere {
namespace {

base::Bytes headBytes(std::string_view text) { return base::Bytes(text.begin(), text.end()); }

std::optional<FileHead> headOf(std::string_view text) { return FileHead::parse(headBytes(text)); }

// One id is in upper case and the other in lower case, and both must be accepted as image ids.
constexpr const char* headID1 = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
constexpr const char* headID2 = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

TEST(FileHeadTest, TakesTheFewFactsOfADocumentOfAnyKindAndVersion) {
  const std::string text =
      R"({"kind": "something-new", "formatVersion": 42, "createdAt": "2026-01-02T03:04:05.000+01:00",
    "updatedAt": "later", "state": "recording", "run": {"completedAt": "x"}, "other": [1, 2],
    "images": [{"id": ")" +
      std::string(headID1) + R"(", "fileName": "a.png", "createdAt": "c1"},
               {"id": ")" +
      std::string(headID2) + R"(", "fileName": "b.png", "createdAt": "c2"}]})";
  auto head = headOf(text);
  ASSERT_TRUE(head);
  // The head keeps the whole input as it came, so members it does not understand are not lost.
  EXPECT_EQ(head->data, headBytes(text));
  EXPECT_EQ(head->kind, "something-new");
  EXPECT_EQ(head->formatVersion, 42);
  EXPECT_EQ(head->createdAt, "2026-01-02T03:04:05.000+01:00");
  // Times are kept as plain text and not checked: "later" passes as updatedAt, and "x" is enough
  // to make the run completed.
  EXPECT_EQ(head->updatedAt, "later");
  EXPECT_EQ(head->recordState, "recording");
  EXPECT_TRUE(head->completed);
  ASSERT_EQ(head->images.size(), 2u);
  EXPECT_EQ(head->images[0], (FileHead::ImageHead{*base::UUID::fromText(headID1), "a.png", "c1"}));
  EXPECT_EQ(head->images[1].fileName, "b.png");
}

TEST(FileHeadTest, GivesNoHeadWithoutATextKindAWholeVersionAndATextUpdatedAt) {
  // The first four are no JSON object at all. The others lack one required member or give it the
  // wrong type; 1e300 is a whole number but too large for the version, and "Kind" shows that names
  // are matched by case.
  for (const char* text : {
           "[]",
           "\"details\"",
           "",
           "{",
           R"({"formatVersion": 3, "updatedAt": "u"})",
           R"({"kind": 3, "formatVersion": 3, "updatedAt": "u"})",
           R"({"kind": "k", "formatVersion": 3.5, "updatedAt": "u"})",
           R"({"kind": "k", "formatVersion": "3", "updatedAt": "u"})",
           R"({"kind": "k", "formatVersion": 1e300, "updatedAt": "u"})",
           R"({"kind": "k", "updatedAt": "u"})",
           R"({"kind": "k", "formatVersion": 3})",
           R"({"kind": "k", "formatVersion": 3, "updatedAt": null})",
           R"({"Kind": "k", "formatVersion": 3, "updatedAt": "u"})",
       })
    EXPECT_FALSE(headOf(text)) << text;
}

TEST(FileHeadTest, ReadsEachOptionalFactByItsJSONType) {
  struct Case {
    const char* members;
    std::int64_t formatVersion;
    const char* createdAt;
    bool completed;
    std::optional<std::string> recordState;
  };
  // A missing, null or non-text createdAt falls back to updatedAt, hence "u". 3.0 counts as the
  // whole number 3. A run is completed when completedAt is a text, even an empty one, and not when
  // it is null or when run itself is a text.
  const Case cases[] = {
      {R"("formatVersion": 3)", 3, "u", false, std::nullopt},
      {R"("formatVersion": 3.0)", 3, "u", false, std::nullopt},
      {R"("formatVersion": -2, "createdAt": null)", -2, "u", false, std::nullopt},
      {R"("formatVersion": 0, "createdAt": 17)", 0, "u", false, std::nullopt},
      {R"("formatVersion": 1, "run": {"completedAt": null})", 1, "u", false, std::nullopt},
      {R"("formatVersion": 1, "run": {"completedAt": ""})", 1, "u", true, std::nullopt},
      {R"("formatVersion": 1, "run": {"startedAt": "s"})", 1, "u", false, std::nullopt},
      {R"("formatVersion": 1, "run": "completedAt")", 1, "u", false, std::nullopt},
      {R"("formatVersion": 1, "state": 4)", 1, "u", false, std::nullopt},
      {R"("formatVersion": 1, "state": "named", "createdAt": "c")", 1, "c", false, "named"},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(R"({"kind": "k", "updatedAt": "u", )") + c.members + "}";
    auto head = headOf(text);
    ASSERT_TRUE(head) << text;
    EXPECT_EQ(head->formatVersion, c.formatVersion) << text;
    EXPECT_EQ(head->createdAt, c.createdAt) << text;
    EXPECT_EQ(head->completed, c.completed) << text;
    EXPECT_EQ(head->recordState, c.recordState) << text;
  }
}

TEST(FileHeadTest, KeepsTheUsableImageEntriesInOrderAndDropsTheRest) {
  const std::string good1 = R"({"id": ")" + std::string(headID1) + R"(", "fileName": "one.png", "createdAt": "c"})";
  const std::string good2 = R"({"id": ")" + std::string(headID2) + R"(", "fileName": "two.png", "createdAt": "c"})";
  // The names are those expected to survive, in the order given, not sorted by id or name.
  struct Case {
    std::string images;
    std::vector<std::string> names;
  };
  // An object with a bad id, a path in its fileName or no createdAt is dropped alone. An element
  // that is no object, such as the 3, empties the whole list, even though good1 comes before it.
  // The id in braces is refused too.
  const Case cases[] = {
      {"[" + good1 + "," + good2 + "]", {"one.png", "two.png"}},
      {R"([{"id": ")" + std::string(headID1) + R"(", "fileName": "../x/y.png", "createdAt": "c"}, )" + good2 + "]",
       {"two.png"}},
      {R"([{"id": "not-an-id", "fileName": "z.png", "createdAt": "c"}, )" + good2 + "," + good1 + "]",
       {"two.png", "one.png"}},
      {R"([{"id": ")" + std::string(headID1) + R"(", "fileName": "z.png"}, )" + good2 + "]", {"two.png"}},
      {R"([{"id": "{)" + std::string(headID1) + R"(}", "fileName": "z.png", "createdAt": "c"}])", {}},
      {"[" + good1 + ", 3]", {}},
      {"{}", {}},
  };
  for (const auto& c : cases) {
    auto head = headOf(R"({"kind": "k", "formatVersion": 1, "updatedAt": "u", "images": )" + c.images + "}");
    // Bad images never cost the document its head; only the list gets shorter.
    ASSERT_TRUE(head) << c.images;
    std::vector<std::string> names;
    for (const auto& image : head->images) names.push_back(image.fileName);
    EXPECT_EQ(names, c.names) << c.images;
  }
}

class FileHeadLocalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/tallowmere-filehead-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Writes the text under the test's folder and returns the path, so that a call can be passed
  // straight to readLocal.
  std::filesystem::path put(const std::string& name, std::string_view text) {
    auto path = folder_ / name;
    EXPECT_TRUE(base::files::writeAtomically(path, text));
    return path;
  }
  std::filesystem::path folder_;
};

TEST_F(FileHeadLocalTest, TellsADocumentFromOtherBytesAMissingFileAndAnUnreadableOne) {
  auto document = FileHead::readLocal(put("details.json", R"({"kind": "k", "formatVersion": 9, "updatedAt": "u"})"));
  ASSERT_TRUE(std::holds_alternative<FileHead>(document));
  EXPECT_EQ(std::get<FileHead>(document).formatVersion, 9);

  // Bytes that are no head are handed back with the result, here the two characters "[]". An empty
  // file gives the same outcome with no bytes, which keeps it apart from Absent.
  EXPECT_EQ(FileHead::readLocal(put("array.json", "[]")), FileHead::Local(FileHead::NotTheApps{headBytes("[]")}));
  EXPECT_EQ(FileHead::readLocal(put("empty.json", "")), FileHead::Local(FileHead::NotTheApps{}));
  EXPECT_EQ(FileHead::readLocal(folder_ / "none.json"), FileHead::Local(FileHead::Absent{}));
  // A missing parent folder counts as Absent too, just like a missing file.
  EXPECT_EQ(FileHead::readLocal(folder_ / "none" / "details.json"), FileHead::Local(FileHead::Absent{}));
  // A folder where the document should be cannot be read as one.
  std::filesystem::create_directory(folder_ / "folder.json");
  EXPECT_EQ(FileHead::readLocal(folder_ / "folder.json"), FileHead::Local(FileHead::Unreadable{}));
  // Root can read a file whatever its mode, so as root the locked file would be read as NotTheApps
  // and the check would fail.
  if (::geteuid() != 0) {
    auto locked = put("locked.json", "{}");
    ::chmod(locked.c_str(), 0);
    EXPECT_EQ(FileHead::readLocal(locked), FileHead::Local(FileHead::Unreadable{}));
  }
}

}  // namespace
}  // namespace tallowmere
