/*
 * Checks with tables of inputs and expected values which update notice is shown and how its words
 * are put together. Band::of turns one input into one set of facts, versionNamed walks a chain of
 * fallbacks, and requiredUpdateDetail joins paragraphs. They get what they need as plain
 * arguments, so no model, store or clock is set up here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Updates/UpdateNotices.hpp"

namespace tallowmere {
namespace {

using Band = UpdateBandFacts;
using Kind = Band::Kind;

TEST(UpdateBandChoice, RequiredFirstThenWaitingAndButtonsOnlyWhileIdle) {
  const RequiredUpdate available{200, "Security fix", true};
  const UpdateAvailable waiting{150, "1.5", ""};
  struct Case {
    const char* name;
    Band::Input input;
    Band facts;
  };
  // Inputs are filled by position, so a field added in the middle would shift these rows. The
  // required band needs an update on offer and no recording: during a recording the same required
  // update gives way to the waiting one, or to no band.
  const std::vector<Case> cases{
      {"nothing", {}, {}},
      {"required", {available}, {Kind::required, "Security fix", false, false, true}},
      {"required while transcribing: disabled",
       {available, false, false},
       {Kind::required, "Security fix", false, false, false}},
      {"required, could not start, downloading",
       {RequiredUpdate{200, "", true}, false, true, std::nullopt, true, true},
       {Kind::required, "", true, true, true}},
      {"required not offered: the waiting band",
       {RequiredUpdate{200, "r", false}, false, true, waiting},
       {.kind = Kind::waiting, .version = "1.5", .buttons = true}},
      {"required while recording: none", {available, true, false}, {}},
      {"waiting while transcribing",
       {std::nullopt, false, false, waiting},
       {.kind = Kind::waiting, .version = "1.5", .recordingWords = true, .buttons = false}},
      {"waiting while recording",
       {available, true, false, waiting},
       {.kind = Kind::waiting, .version = "1.5", .recordingWords = true}},
  };
  for (const auto& c : cases) EXPECT_EQ(Band::of(c.input), c.facts) << c.name;
}

TEST(UpdateCardFailures, TheFailedVersionComesFromTheNotesThenTheWaitingUpdateThenTheBuild) {
  const std::vector<ReleaseNotes::Build> notes{{150, "1.5", "", "release", ""}};
  const UpdateAvailable waiting{160, "1.6", ""};
  struct Case {
    const char* name;
    UpdateFailure failure;
    std::optional<UpdateAvailable> waiting;
    std::string version;
  };
  // Build 150 is in the notes, so its 1.5 beats the waiting 1.6. Build 170 is not, so the waiting
  // version is named although its build is 160, and with nothing waiting the bare number is used.
  // The last argument, 1.4, is reached when the failure has no build and nothing waits.
  for (const auto& c :
       std::vector<Case>{{"listed", {UpdateFailureCode::downloadFailed, 150}, waiting, "1.5"},
                         {"not listed, waiting", {UpdateFailureCode::downloadFailed, 170}, waiting, "1.6"},
                         {"not listed", {UpdateFailureCode::downloadFailed, 170}, std::nullopt, "170"},
                         {"no build, waiting", {UpdateFailureCode::downloadFailed, {}}, waiting, "1.6"},
                         {"no build", {UpdateFailureCode::downloadFailed, {}}, std::nullopt, "1.4"}})
    EXPECT_EQ(UpdatesCardFacts::versionNamed(c.failure, notes, c.waiting, "1.4"), c.version) << c.name;
}

TEST(RequiredUpdateQuestion, AnEmptyReasonLeavesNoEmptyParagraph) {
  EXPECT_EQ(requiredUpdateDetail("Body", "", "Note"), "Body\n\nNote");
  EXPECT_EQ(requiredUpdateDetail("Body", "Fix", "Note"), "Body\n\nFix\n\nNote");
}

}  // namespace
}  // namespace tallowmere
