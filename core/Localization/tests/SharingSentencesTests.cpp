/*
 * Checks the sentences about sharing, unsharing and held deletions against the exact text the
 * shipped catalogues give. Each test passes a catalogue and plain values to a sentence function
 * and compares the whole result, so editing a shipped string can fail a test here with no change
 * in code. The catalogues are shared between tests, which only read them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Localization/Sentences/SharingSentences.hpp"
#include "core/Localization/tests/ShippedStrings.hpp"

namespace tallowmere::L10n {
namespace {

const Strings& sharingEnglish() { return shippedEnglish(); }

TEST(SharingSentences, OnePersonHasWordsOfItsOwnAnyOtherNumberJoinsTheNames) {
  using Names = std::vector<std::string>;
  struct Case {
    Names names;
    std::string waiting;
    std::string lead;
  };
  // One name takes the singular, "link" and "stops"; two, three and also zero names take the
  // plural. An empty list joins to empty text, so the spaces on both sides of it stay in the first
  // sentence.
  const std::vector<Case> cases{
      {{"Ann"}, "The link waiting for Ann stops working.", "This record was shared with Ann."},
      {{"Ann", "Bo"}, "The links waiting for Ann and Bo stop working.", "This record was shared with Ann and Bo."},
      {{"Ann", "Bo", "Cy"},
       "The links waiting for Ann, Bo, and Cy stop working.",
       "This record was shared with Ann, Bo, and Cy."},
      {{}, "The links waiting for  stop working.", "This record was shared with ."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(deleteSharedWaiting(sharingEnglish(), c.names), c.waiting);
    EXPECT_EQ(deleteSharedLead(sharingEnglish(), c.names), c.lead);
  }
  // Verb and noun both turn on the number of names: "has" and "a copy" for one, "have" and "their
  // copies" for two.
  EXPECT_EQ(deleteSharedOpened(sharingEnglish(), {"Ann"}), "Ann has it and keeps a copy.");
  EXPECT_EQ(deleteSharedOpened(sharingEnglish(), {"Ann", "Bo"}), "Ann and Bo have it and keep their copies.");
  EXPECT_EQ(deleteSharedKeepMineDetail(sharingEnglish(), {"Ann", "Bo"}),
            "Stop Sharing, Keep Mine ends the links to Ann and Bo and keeps your record.");
  EXPECT_EQ(deleteOngoingKeepMineDetail(sharingEnglish(), {"Ann"}),
            "Stop Sharing, Keep Mine takes the record back from Ann and keeps yours; sharing every meeting goes on.");
  EXPECT_EQ(libraryDeleteSharedMany(sharingEnglish(), {"Ann"}), "Shared with Ann.");
}

TEST(SharingSentences, EachCountOfStoppedRecordsChoosesItsOwnForm) {
  EXPECT_EQ(sharingStopRecords(sharingEnglish(), 1, 1, 0), "1 record shared: 1 of yours, 0 of theirs");
  EXPECT_EQ(sharingStopRecords(sharingEnglish(), 1234, 1000, 234),
            "1,234 records shared: 1,000 of yours, 234 of theirs");
  // Polish puts 5 in its "many" plural class, which English does not have, so the English lines
  // above cannot reveal a wrong form here.
  EXPECT_EQ(sharingStopRecords(shippedPolish(), 5, 2, 3), "5 udostępnionych nagrań: 2 twoje, 3 ich");
}

TEST(SharingSentences, ShareRoutesHaveTheirWords) {
  EXPECT_EQ(shareVia(sharingEnglish(), ShareSentVia::messages), "a message");
  EXPECT_EQ(shareVia(sharingEnglish(), ShareSentVia::mail), "email");
  EXPECT_EQ(shareVia(sharingEnglish(), ShareSentVia::copy), "a copied link");
  EXPECT_EQ(shareVia(sharingEnglish(), ShareSentVia::other), "another app");
}

TEST(SharingSentences, HeldDeletionQuestions) {
  using Q = HeldDeletionQuestion;
  struct Case {
    Q question;
    TitleAndBody expected;
  };
  // A given name decides the body: with "Ann" the flag after it changes nothing. Without a name,
  // the flag chooses between "another device" and the person who shared the record. An empty title
  // is shown as "Untitled".
  const std::vector<Case> cases{
      {{Q::OneShared{"Standup", "Ann"}}, {"Delete “Standup” here too?", "Ann deleted it."}},
      {{Q::OneShared{"", std::nullopt}}, {"Delete “Untitled” here too?", "It was deleted on another device."}},
      {{Q::OneShared{"Standup", "Ann", true}}, {"Delete “Standup” here too?", "Ann deleted it."}},
      {{Q::OneShared{"Standup", std::nullopt, true}},
       {"Delete “Standup” here too?", "The person who shared it with you deleted it."}},
      {{Q::SeveralShared{3}}, {"Delete 3 shared records here too?", "They were deleted on another device."}},
      {{Q::SeveralShared{3, true}},
       {"Delete 3 shared records here too?", "The people who shared them with you deleted them."}},
      {{Q::Many{1}}, {"1 record was held back", "A record was deleted elsewhere, so Tallowmere held it back."}},
      {{Q::Many{40}},
       {"40 records were held back", "Many records were deleted elsewhere at once, so Tallowmere held them back."}},
  };
  for (const auto& c : cases) EXPECT_EQ(deletionAlert(sharingEnglish(), c.question), c.expected);
}

}  // namespace
}  // namespace tallowmere::L10n
