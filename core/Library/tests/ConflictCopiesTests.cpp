// The conflict copies sync keeps in a record folder, read back for the record's history.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "core/Library/ConflictCopies.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Strings.hpp"
#include "core/Localization/tests/ShippedStrings.hpp"

namespace tallowmere {
namespace {

const base::UUID conflictThisDevice = *base::UUID::fromText("0a1b2c3d-0000-4000-8000-000000000001");
// Differs from `conflictThisDevice`, so a copy named with it counts as the other computer's edit.
constexpr const char* conflictOtherDevice = "ffeeddcc-0000-4000-8000-000000000002";

// A scratch folder for one test. The random part of its name keeps tests that run at the same time
// apart.
struct ConflictCopiesFolder {
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tallowmere-conflicts-" + base::UUID::random().text());
  ConflictCopiesFolder() { std::filesystem::create_directories(path); }
  ~ConflictCopiesFolder() {
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the whole test program.
    std::filesystem::remove_all(path, ignored);
  }
};

// Each rejected name breaks one part of the form: the document, the device, the stamp, the counter
// or the ending. A trailing `-2` is accepted as a counter while `-x` is not, and the stamp
// 20260304T235930Z reads as 23:59:30 UTC on 4 March 2026.
TEST(ConflictCopies, ANameIsReadOnlyInTheFormSyncWritesIt) {
  struct Case {
    std::string name;
    bool copy;
    // The defaults from here down serve the rejected names, for which the loop compares nothing
    // but `copy`.
    ConflictCopy::Document document = ConflictCopy::Document::details;
    bool thisComputersEdit = false;
    const char* keptAt = "";
  };
  // The same text as `conflictThisDevice`, so names built with it must come back as this
  // computer's edit.
  const std::string here = "0a1b2c3d-0000-4000-8000-000000000001";
  const std::string there = conflictOtherDevice;
  const std::vector<Case> cases{
      {"details.conflict-" + here + "-20260304T235930Z.json", true, ConflictCopy::Document::details, true,
       "2026-03-04T23:59:30.000+00:00"},
      {"record-transcript.conflict-" + there + "-20260305T080000Z-2.json", true, ConflictCopy::Document::transcript,
       false, "2026-03-05T08:00:00.000+00:00"},
      {"details.json", false},
      {"details.conflict-" + here + "-20260304T235930Z.json.tmp", false},
      {"details.conflict-not-a-device-at-all-000000000000000-20260304T235930Z.json", false},
      {"details.conflict-" + here + "-20261304T235930Z.json", false},  // no 13th month
      {"details.conflict-" + here + "-20260304T2359Z.json", false},
      {"details.conflict-" + here + "-20260304T235930Z-x.json", false},
      {"images.conflict-" + here + "-20260304T235930Z.json", false},
  };
  for (const auto& c : cases) {
    const auto copy = ConflictCopies::of(c.name, conflictThisDevice);
    // An assertion that ends the test, because the lines below read the optional and must not do
    // so when a copy was expected and none came.
    ASSERT_EQ(copy.has_value(), c.copy) << c.name;
    if (!copy) continue;
    EXPECT_EQ(copy->document, c.document) << c.name;
    EXPECT_EQ(copy->thisComputersEdit, c.thisComputersEdit) << c.name;
    EXPECT_EQ(copy->keptAt, *marlowgate::Timestamp::fromText(c.keptAt)) << c.name;
    EXPECT_EQ(copy->fileName, c.name);
  }
}

// The order has to come from the stamps: the copy of 5 March is written first and its name also
// sorts first, yet the one of 1 March must lead. The two ordinary files are there to be left out.
TEST(ConflictCopies, AFolderListsItsCopiesOldestFirstAndTheHistorySaysWhoseEditLost) {
  ConflictCopiesFolder folder;
  const std::string there = conflictOtherDevice;
  const std::string newer = "details.conflict-" + there + "-20260305T080000Z.json";
  const std::string older = "record-transcript.conflict-0a1b2c3d-0000-4000-8000-000000000001-20260301T090000Z.json";
  for (const auto& name : {newer, older, std::string("details.json"), std::string("notes.txt")})
    std::ofstream(folder.path / name) << "{}";
  const auto copies = ConflictCopies::in(folder.path, conflictThisDevice);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(copies[0].fileName, older);
  EXPECT_EQ(copies[1].fileName, newer);
  // The first copy carries this device's id, so this computer's edit is the one that lost and the
  // other computer's change is shown. The second copy is the reverse case.
  EXPECT_EQ(ConflictCopies::historyLine(L10n::shippedEnglish(), copies[0]),
            "The transcript was also changed on another computer, and that change is shown. This computer’s "
            "version is kept.");
  EXPECT_EQ(ConflictCopies::historyLine(L10n::shippedEnglish(), copies[1]),
            "The title and details were also changed on another computer, and this computer’s edit is shown. "
            "The other version is kept in the record’s folder.");
  // A folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(ConflictCopies::in(folder.path / "gone", conflictThisDevice).empty());
}

// Which of two edits shows is settled by the stamps of two computers' clocks, and either clock may
// be wrong: the words say which one is shown, never that it was made later or earlier.
TEST(ConflictCopies, TheWordsOfALostOrKeptEditNeverCallOneChangeNewerOrOlder) {
  const auto& strings = L10n::shippedEnglish();
  const std::string there = conflictOtherDevice;
  const std::string here = "0a1b2c3d-0000-4000-8000-000000000001";
  const std::string taken = "00000000-0000-0000-0000-000000000000";
  std::vector<std::string> said;
  // Three devices and two documents give six history lines, so that the wording is checked for
  // either side's edit and for both kinds of document.
  for (const auto& device : {here, there, taken})
    for (const auto* document : {"details", "record-transcript"})
      if (auto copy = ConflictCopies::of(std::string(document) + ".conflict-" + device + "-20260305T080000Z.json",
                                         conflictThisDevice))
        said.push_back(ConflictCopies::historyLine(strings, *copy));
  said.push_back(strings.fill(L10n::notificationKeptAsideBodyFormat, {L10n::Argument::text("name", "Budget")}));
  // With the notification's body there are seven texts. A name that was not read would add none,
  // and without this count the check below would pass over fewer words unnoticed.
  ASSERT_EQ(said.size(), 7u);
  // Whole words in any case: “Later” is caught, while the same letters inside “collateral” are
  // not.
  const std::regex claim(R"(\b(newer|older|later|earlier)\b)", std::regex::icase);
  for (const auto& words : said) EXPECT_FALSE(std::regex_search(words, claim)) << words;
}

}  // namespace
}  // namespace tallowmere
