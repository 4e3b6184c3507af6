#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Formats/FileHead.hpp"

namespace {

using namespace tallowmere;

const base::UUID fileHeadFirst = *base::UUID::fromText("6B29FC40-CA47-1067-B31D-00DD010662DA");
const base::UUID fileHeadSecond = *base::UUID::fromText("0F8FAD5B-D9CB-469F-A165-70867728950E");

std::optional<FileHead> fileHeadOf(const std::string& text) { return FileHead::parse(base::bytesOf(text)); }

// The three required members, then `extra`.
std::string fileHeadDocument(const std::string& extra = "", const std::string& version = "3") {
  return R"({"kind":"transcript","formatVersion":)" + version + R"(,"updatedAt":"2026-03-01T10:00:00.000+01:00")" +
         extra + "}";
}

TEST(FileHead, NeedsAnObjectWithKindWholeVersionAndUpdateTime) {
  struct Case {
    std::string name, text;
    std::optional<std::int64_t> version;
  };
  for (const auto& c : std::vector<Case>{
           {"a plain head", fileHeadDocument(), 3},
           {"a whole version written with a fraction", fileHeadDocument("", "3.0"), 3},
           {"a version of no known document", fileHeadDocument("", "-7"), -7},
           {"a version with a fraction", fileHeadDocument("", "3.5"), std::nullopt},
           {"a version as digits in text", fileHeadDocument("", R"("3")"), std::nullopt},
           {"no kind", R"({"formatVersion":3,"updatedAt":"u"})", std::nullopt},
           {"a kind that is no text", R"({"kind":4,"formatVersion":3,"updatedAt":"u"})", std::nullopt},
           {"no update time", R"({"kind":"k","formatVersion":3})", std::nullopt},
           {"an empty array", "[]", std::nullopt},
           {"a bare string", R"("kind")", std::nullopt},
           {"no bytes", "", std::nullopt},
           {"not JSON", R"({"kind":"k",)", std::nullopt},
       }) {
    auto head = fileHeadOf(c.text);
    EXPECT_EQ(head ? std::optional(head->formatVersion) : std::nullopt, c.version) << c.name;
    if (head) {
      EXPECT_EQ(head->data, base::bytesOf(c.text)) << c.name;
    }
  }
}

TEST(FileHead, CreationFallsBackToTheUpdateTimeAndStateAndRunAreReadByType) {
  struct Case {
    std::string name, extra;
    std::string createdAt;
    bool completed;
    std::optional<std::string> state;
  };
  const std::string updated = "2026-03-01T10:00:00.000+01:00";
  for (const auto& c : std::vector<Case>{
           {"nothing more", "", updated, false, std::nullopt},
           {"a creation time kept as written", R"(,"createdAt":"yesterday")", "yesterday", false, std::nullopt},
           {"a creation time of null", R"(,"createdAt":null)", updated, false, std::nullopt},
           {"a creation time as a number", R"(,"createdAt":12)", updated, false, std::nullopt},
           {"a completed run", R"(,"run":{"completedAt":"2026-03-01T10:00:00.000Z"})", updated, true, std::nullopt},
           {"an empty completion text", R"(,"run":{"completedAt":""})", updated, true, std::nullopt},
           {"a completion of null", R"(,"run":{"completedAt":null})", updated, false, std::nullopt},
           {"a run that is no object", R"(,"run":"done")", updated, false, std::nullopt},
           {"a state", R"(,"state":"transcribed")", updated, false, "transcribed"},
           {"a state as a number", R"(,"state":3)", updated, false, std::nullopt},
       }) {
    auto head = fileHeadOf(fileHeadDocument(c.extra));
    ASSERT_TRUE(head) << c.name;
    EXPECT_EQ(head->createdAt, c.createdAt) << c.name;
    EXPECT_EQ(head->updatedAt, updated) << c.name;
    EXPECT_EQ(head->completed, c.completed) << c.name;
    EXPECT_EQ(head->recordState, c.state) << c.name;
    EXPECT_EQ(head->kind, "transcript") << c.name;
  }
}

TEST(FileHead, ImagesKeepTheUsableEntriesInOrderUnlessTheListHoldsANonObject) {
  const std::string first = R"({"id":"6b29fc40-ca47-1067-b31d-00dd010662da","fileName":"a.png","createdAt":"c1"})";
  const std::string second = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","fileName":"b","createdAt":"c2"})";
  const std::vector<ImageHead> both{{fileHeadFirst, "a.png", "c1"}, {fileHeadSecond, "b", "c2"}};
  struct Case {
    std::string name, images;
    std::vector<ImageHead> expected;
  };
  for (const auto& c : std::vector<Case>{
           {"two entries", "[" + first + "," + second + "]", both},
           {"a slash in a file name",
            R"([{"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","fileName":"../x.png","createdAt":"c"},)" + first + "," +
                second + "]",
            both},
           {"an id that is no UUID, and one without a creation time",
            "[" + first + R"(,{"id":"image-1","fileName":"x","createdAt":"c"},)" +
                R"({"id":"7c9e6679-7425-40de-944b-e07fc1f90ae7","fileName":"x"},)" + second + "]",
            both},
           {"a number among the entries", "[" + first + ",4," + second + "]", {}},
           {"not a list", R"({"a":1})", {}},
       }) {
    auto head = fileHeadOf(fileHeadDocument(R"(,"images":)" + c.images));
    ASSERT_TRUE(head) << c.name;
    EXPECT_EQ(head->images, c.expected) << c.name;
  }
}

}  // namespace
