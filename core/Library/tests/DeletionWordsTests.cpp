// The message of the question before records are deleted, in the shipped English words.
#include <gtest/gtest.h>

#include <string>

#include "core/Library/DeletionWords.hpp"
#include "core/Localization/tests/ShippedStrings.hpp"

namespace tallowmere {
namespace {

// `n` must be a single digit: it completes the last group of twelve, and 10 would make that group
// thirteen long, which is no UUID text.
base::UUID deletionWordsShare(int n) {
  return *base::UUID::fromText("00000000-0000-4000-8000-00000000000" + std::to_string(n));
}

// The braces of a record hold its sharing, the place of its Markdown copy and whether sync is on.
// The sharing in turn holds the waiting links, the people who opened one, the every-meeting shares
// and the sender. The full message is compared, so the order of the sentences counts: sharing
// first, then sync, then the copy. With nothing shared and sync off, the copy joins the first
// sentence after a semicolon instead.
TEST(DeletionWords, OneRecordSaysWhatItsSharingCopyAndSyncBecome) {
  struct Case {
    const char* shows;
    DeletionWords::OneRecord record;
    std::string message;
  };
  const std::vector<Case> cases{
      {"nothing shared, sync off", {}, "The recording and its transcript are deleted."},
      {"nothing shared, sync on",
       {{}, std::nullopt, true},
       "The recording and its transcript are deleted. It is deleted from your other computers too."},
      {"a Markdown copy and nothing shared",
       {{}, "Notes", false},
       "The recording and its transcript are deleted; the Markdown copy in Notes stays."},
      {"a waiting link and an opened one, a copy, sync on",
       {{{{deletionWordsShare(1), "Ann"}}, {"Bo"}, {}, std::nullopt}, "Notes", true},
       "This record was shared with Ann and Bo. The link waiting for Ann stops working. Bo has it and keeps a "
       "copy. Stop Sharing, Keep Mine ends the link to Ann and keeps your record. It is deleted from your other "
       "computers too. The Markdown copy in Notes stays."},
      {"shared every meeting with two people",
       {{{}, {}, {{deletionWordsShare(2), "Cy"}, {deletionWordsShare(3), "Di"}}, std::nullopt}, std::nullopt, false},
       "This record was shared with Cy and Di. Cy and Di have it and keep their copies. Stop Sharing, Keep Mine "
       "takes the record back from Cy and Di and keeps yours; sharing every meeting goes on."},
      {"a waiting link of nobody named",
       {{{{deletionWordsShare(4), ""}}, {}, {}, std::nullopt}, std::nullopt, false},
       "The recording and its transcript are deleted."},
      {"received from someone, a copy",
       {{{}, {}, {}, "Eve"}, "Notes", false},
       "Eve shared this record with you. Deleting it here leaves Eve’s record as it is. The Markdown copy in Notes "
       "stays."},
  };
  // A mismatch is reported with the case's `shows` text and the loop goes on, so one run lists all
  // the messages that differ.
  for (const auto& c : cases)
    EXPECT_EQ(DeletionWords::oneRecord(L10n::shippedEnglish(), c.record), c.message) << c.shows;
}

// After the count, the braces say whether there are Markdown copies, whether sync is on, who the
// records were shared with, and whether a recording stays on the computer that made it. The last
// case tells the two flags after the count apart: false then true gives the sync sentence and no
// Markdown one.
TEST(DeletionWords, SeveralRecordsCountWhatGoesAndNameEveryoneTheyWereSharedWith) {
  struct Case {
    const char* shows;
    DeletionWords::ManyRecords records;
    std::string message;
  };
  // The count also picks the wording: 1 gives “1 record” and “It is deleted”, 2 gives “2 records”
  // and “They are deleted”. Flags that are off and an empty list of names add no sentence, as the
  // first case shows.
  const std::vector<Case> cases{
      {"three records, nothing else",
       {3, false, false, {}, false},
       "The recordings and transcripts of 3 records are deleted."},
      {"everything at once",
       {2, true, true, {"Ann", "Bo"}, true},
       "The recordings and transcripts of 2 records are deleted. They are deleted from your other computers too. "
       "Markdown copies stay where they are. The recording stays on the computer that made it. Shared with Ann and "
       "Bo."},
      {"one record left of several asked about, sync on",
       {1, false, true, {}, true},
       "The recording and transcript of 1 record are deleted. It is deleted from your other computers too. The "
       "recording stays on the computer that made it."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DeletionWords::manyRecords(L10n::shippedEnglish(), c.records), c.message) << c.shows;
}

}  // namespace
}  // namespace tallowmere
