#include <gtest/gtest.h>

#include <functional>

#include "core/Library/DayGroup.hpp"
#include "core/Library/LibraryListFilter.hpp"
#include "core/Library/LibraryRecords.hpp"
#include "core/Library/tests/LibraryFixture.hpp"

namespace tallowmere::library {
namespace {

// Five records newest first; Ada Lovelace is in records 2 and 4, Grace Hopper in record 4; the
// full-text index finds "budget" said in record 5 and "quarterly plan" in records 3 and 1.
class LibrarySearchTest : public LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    make();
    const char* titles[] = {"Weekly planning", "Design review", "Résumé screening", "Stand-up", ""};
    RecordStoreSnapshot s;
    for (int n = 1; n <= 5; ++n) {
      RecordRow r;
      r.id = id(n);
      r.title = titles[n - 1];
      r.folderPath = "/recordings/" + std::to_string(n);
      r.startedAt = Timestamp{1'700'000'000'000 - n * 3'600'000, 0};
      r.state = RecordRow::State::named;
      s.records.push_back(r);
    }
    for (auto [n, name] : {std::pair{1, "Ada Lovelace"}, std::pair{2, "Grace Hopper"}}) {
      PersonRow p;
      p.id = person(n);
      p.name = name;
      s.people.push_back(p);
    }
    for (auto [record, who] : {std::pair{2, 1}, std::pair{4, 1}, std::pair{4, 2}}) {
      RecordPersonLink l;
      l.recordID = id(record);
      l.personID = person(who);
      s.links.push_back(l);
    }
    app->publish(s);
    app->hits["budget"] = {id(5)};
    app->hits["quarterly plan"] = {id(3), id(1), id(3)};
  }

  // The rows the list shows for the text once the store has answered, as a person waits for them.
  std::vector<base::UUID> listed(const std::string& text) {
    model->records().searchText.set(text);
    (void)model->records().rows();
    main.drain();
    return shown();
  }
  // The rows the list shows now, answered or not.
  std::vector<base::UUID> shown() {
    std::vector<base::UUID> ids;
    for (const auto& row : model->records().rows()) ids.push_back(row.id);
    return ids;
  }
  void type(const std::string& text) {
    model->records().searchText.set(text);
    (void)model->records().rows();
  }
};

TEST_F(LibrarySearchTest, TheListShowsOnlyTheRecordsTheTextFinds) {
  struct Case {
    std::string text;
    std::vector<int> records;
  };
  const std::vector<Case> cases = {
      {"", {1, 2, 3, 4, 5}},
      {" \t\n", {1, 2, 3, 4, 5}},
      {"design", {2}},
      {"REVIEW", {2}},
      {"resume", {3}},  // accents aside
      {"RÉSUMÉ", {3}},
      {"plan", {1}},           // the start of a word in a title
      {"view", {2}},           // and its inside
      {"review design", {2}},  // every word, in any order
      {"design stand", {}},    // two records hold one word each: neither
      {"ada", {2, 4}},         // the names of the record's people
      {"lovelace hopper", {4}},
      {"lovelacegrace", {}},  // never across two names
      {"budget", {5}},        // said in the record
      {"quarterly plan", {1, 3}},
      {"nothing like it", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    std::vector<base::UUID> expected;
    for (int n : c.records) expected.push_back(id(n));
    EXPECT_EQ(listed(c.text), expected);
  }
}

TEST_F(LibrarySearchTest, ATextIsAskedOfTheIndexOncePerStoreSnapshot) {
  listed("budget");
  listed("budget");
  model->records().dayGroups();
  EXPECT_EQ(app->searched, std::vector<std::string>{"budget"});
  // A blank text searches nothing.
  listed("  ");
  EXPECT_EQ(app->searched.size(), 1u);
  EXPECT_FALSE(model->records().searchFound().has_value());

  // A store write may change what is found: a renamed record is found by its new title.
  auto s = app->snapshot;
  s.records[4].title = "Budget review";
  app->publish(s);
  EXPECT_EQ(listed("budget"), std::vector<base::UUID>{id(5)});
  EXPECT_EQ(listed("review"), (std::vector<base::UUID>{id(2), id(5)}));
  EXPECT_EQ(app->searched, (std::vector<std::string>{"budget", "budget", "review"}));
}

TEST_F(LibrarySearchTest, ASearchNarrowsAPersonsRecordsAndLeavesTheLibraryNotEmpty) {
  model->records().listFilter.set(LibraryListFilter{LibraryListFilter::Person{person(1)}});
  EXPECT_EQ(listed("design"), std::vector<base::UUID>{id(2)});
  EXPECT_EQ(listed("budget"), std::vector<base::UUID>{}) << "record 5 is not Ada's";
  EXPECT_FALSE(model->records().isEmpty()) << "nothing found is not an empty library";
  EXPECT_EQ(model->records().listedRecords().size(), 2u);
}

TEST_F(LibrarySearchTest, RowsChangedWhileASearchHidesThemShowTheirChangeWhenItEnds) {
  const auto all = model->records().rows();
  EXPECT_EQ(listed("design"), std::vector<base::UUID>{id(2)});
  // Record 4, hidden by the search, starts transcribing; record 2, shown, is renamed by a store write.
  app->transcribing = id(4);
  auto s = app->snapshot;
  s.records[1].title = "Design review, second round";
  s.records[2].title = "Résumé screening, hidden";  // hidden as well, and changed by the same write
  app->publish(s);
  ASSERT_EQ(model->records().rows().size(), 1u);
  EXPECT_EQ(model->records().rows()[0].title, "Design review, second round");
  EXPECT_EQ(model->records().dayGroups(), DayGroup::group(model->records().rows()))
      << "the groups hold what the search shows";

  const auto widened = listed("");
  EXPECT_EQ(widened.size(), all.size());
  const auto& rows = model->records().rows();
  EXPECT_TRUE(rows[3].state.is<LibraryRowState::Transcribing>()) << "record 4 hidden while it changed";
  EXPECT_EQ(rows[1].title, "Design review, second round");
  EXPECT_EQ(rows[2].title, "Résumé screening, hidden") << "a row hidden while its record changed is made again";
  EXPECT_EQ(model->records().dayGroups(), DayGroup::group(rows));

  // Record 5 goes from the store while a search hides it: widening again does not bring it back.
  EXPECT_EQ(listed("design"), std::vector<base::UUID>{id(2)});
  s.records.pop_back();
  app->publish(s);
  EXPECT_EQ(listed("design"), std::vector<base::UUID>{id(2)});
  EXPECT_EQ(listed(""), (std::vector<base::UUID>{id(1), id(2), id(3), id(4)}));
  app->transcribing.reset();
  EXPECT_EQ(listed("stand"), std::vector<base::UUID>{id(4)});
  EXPECT_TRUE(model->records().rows()[0].state.is<LibraryRowState::None>())
      << "and shown again once its state changed back";
}

// A change to the library, and whether a count of its rows moves with it.
struct LibrarySearchCountCase {
  std::string change;
  std::function<void()> act;
  bool moves;
};

void librarySearchExpectEachMovesOrNot(const std::vector<LibrarySearchCountCase>& cases,
                                       const std::function<std::uint64_t()>& count) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    const auto before = count();
    c.act();
    EXPECT_EQ(count() != before, c.moves);
  }
}

// A view that holds the rows of one generation need not compare them again while it stays.
TEST_F(LibrarySearchTest, TheRowsGenerationMovesOnlyWhenTheRowsReadChange) {
  const std::vector<LibrarySearchCountCase> cases = {
      {"a key that finds the same records", [&] { listed("revie"); }, false},
      {"a key that finds more", [&] { listed("re"); }, true},
      {"a key that finds fewer", [&] { listed("design"); }, true},
      {"a snapshot that changes no row",
       [&] {
         app->publish(app->snapshot);
         listed("design");
       },
       false},
      {"a shown record renamed",
       [&] {
         auto s = app->snapshot;
         s.records[1].title = "Design review, again";
         app->publish(s);
         listed("design");
       },
       true},
      {"a hidden record renamed",
       [&] {
         auto s = app->snapshot;
         s.records[3].title = "Stand-up, renamed";
         app->publish(s);
         listed("design");
       },
       false},
      {"a shown record starts transcribing",
       [&] {
         app->transcribing = id(2);
         listed("design");
       },
       true},
      {"the search cleared", [&] { listed(""); }, true},
      {"the same read again", [&] { listed(""); }, false},
  };
  listed("revi");
  librarySearchExpectEachMovesOrNot(cases, [&] { return model->records().rowsGeneration(); });
  EXPECT_EQ(model->records().rows()[3].title, "Stand-up, renamed");
}

// What a view keeping the rows a search took out relies on to take them back without comparing.
TEST_F(LibrarySearchTest, TheRowEditsMoveOnWhenAReadMakesOrChangesARowWhetherListedOrNot) {
  const std::vector<LibrarySearchCountCase> cases = {
      {"a key that finds fewer", [&] { listed("design"); }, false},
      {"a key that finds more: the rows set aside come back as they were", [&] { listed("re"); }, false},
      {"a snapshot that changes no row",
       [&] {
         app->publish(app->snapshot);
         listed("design");
       },
       false},
      {"a shown record renamed",
       [&] {
         auto s = app->snapshot;
         s.records[1].title = "Design review, again";
         app->publish(s);
         listed("design");
       },
       true},
      {"a hidden record renamed: its row is not made while hidden",
       [&] {
         auto s = app->snapshot;
         s.records[3].title = "Stand-up, renamed";
         app->publish(s);
         listed("design");
       },
       false},
      {"the search cleared: the renamed hidden record's row made as it comes back", [&] { listed(""); }, true},
      {"a shown record starts transcribing, no store write",
       [&] {
         app->transcribing = id(2);
         listed("");
       },
       true},
      {"its transcription ended",
       [&] {
         app->transcribing.reset();
         listed("");
       },
       true},
      {"narrowed again", [&] { listed("design"); }, false},
      {"a hidden record starts transcribing: its row is not read while hidden",
       [&] {
         app->transcribing = id(1);
         listed("design");
       },
       false},
      {"shown again: its row changed as it comes back", [&] { listed(""); }, true},
      {"the same read again", [&] { listed(""); }, false},
      {"narrowed and widened again, nothing changed",
       [&] {
         listed("design");
         listed("");
       },
       false},
  };
  listed("revi");
  librarySearchExpectEachMovesOrNot(cases, [&] { return model->records().rowsEdited(); });
  EXPECT_EQ(model->records().rows()[3].title, "Stand-up, renamed");
}

TEST_F(LibrarySearchTest, TheSameWordsAreAskedOfTheIndexOnceHoweverTheyAreSpacedOrCased) {
  for (const char* typed : {"budget", "budget ", "  budget", "Budget", "BUDGET\t"}) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(listed(typed), std::vector<base::UUID>{id(5)});
  }
  EXPECT_EQ(app->searched, std::vector<std::string>{"budget"});
  listed("budget review");
  EXPECT_EQ(app->searched, (std::vector<std::string>{"budget", "budget review"}));
}

// The words folded for the first key are kept between snapshots; each new snapshot finds every
// record by its title and people as they are now, whichever were folded before it.
TEST_F(LibrarySearchTest, ANewSnapshotFindsRecordsByTheirTitlesAndPeopleAsTheyAreNow) {
  model->records().prepareSearch();  // as the window does once it is shown
  EXPECT_EQ(listed("design"), std::vector<base::UUID>{id(2)});
  auto s = app->snapshot;
  s.records[1].title = "Hiring loop";   // record 2 renamed
  s.people[1].name = "Grace Brewster";  // Grace renamed: record 4 changes through its people
  RecordPersonLink link;                // and joins record 1
  link.recordID = id(1);
  link.personID = person(2);
  s.links.push_back(link);
  s.records[2].title = "Résumé screening, part two";  // record 3 renamed, with accents
  s.records[4].title = "Q&A: Pricing";                // record 5 named at last
  app->publish(s);
  struct Case {
    std::string text;
    std::vector<int> records;
  };
  const std::vector<Case> cases = {
      {"design", {}},       {"hiring", {2}}, {"brewster", {1, 4}}, {"hopper", {}},
      {"lovelace", {2, 4}},  // unchanged records are found as before
      {"resume two", {3}},  {"weekly", {1}}, {"q&a:", {5}},        {"PRICING", {5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    std::vector<base::UUID> expected;
    for (int n : c.records) expected.push_back(id(n));
    EXPECT_EQ(listed(c.text), expected);
  }
}

// The words of a snapshot published once the window is shown are folded as its rows are read,
// ahead of the next key; a snapshot changed behind its version shows which one the key found.
TEST_F(LibrarySearchTest, ANewSnapshotsWordsAreFoldedAsItsRowsAreReadNotAsTheNextKeyIsAnswered) {
  model->records().prepareSearch();  // as the window does once it is shown
  auto s = app->snapshot;
  s.records[1].title = "Hiring loop";  // record 2 renamed
  app->publish(s);
  (void)model->records().rows();  // the window's refresh for the store's change
  app->snapshot.records[1].title = "Changed unseen";
  EXPECT_EQ(listed("hiring"), std::vector<base::UUID>{id(2)});
  EXPECT_EQ(listed("unseen"), std::vector<base::UUID>{});
}

// Keys come faster than the store answers: each key's text is asked of the store without
// waiting, the list keeps what it showed until the answer comes, and only the answer to the text
// as it is now is ever shown, whichever order the answers come in.
TEST_F(LibrarySearchTest, OnlyTheAnswerToTheTextAsItIsNowIsShownWhicheverAnswersFirst) {
  app->holdsSearches = true;
  app->hits["bud"] = {id(5), id(3)};
  app->hits["budg"] = {id(5)};
  struct Case {
    std::string name;
    std::vector<std::string> typed;     // a key at a time
    std::vector<std::string> answered;  // in this order, each through the main queue
    std::vector<int> shownBefore;       // before any answer
    std::vector<int> shownAfter;        // once every answer has come
  };
  const std::vector<Case> cases = {
      {"the newer answered first, the older late", {"bud", "budg"}, {"budg", "bud"}, {1, 2, 3, 4, 5}, {5}},
      {"the older answered first", {"bud", "budg"}, {"bud", "budg"}, {1, 2, 3, 4, 5}, {5}},
      {"back to the text shown: the answer to the other words dropped",
       {"bud", "budg", "bud"},
       {"bud", "budg"},
       {1, 2, 3, 4, 5},
       {3, 5}},
      {"cleared before any answer", {"bud", ""}, {"bud"}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    type("");
    app->heldSearches.clear();
    for (const auto& text : c.typed) type(text);
    main.drain();
    auto ids = [](const std::vector<int>& numbers) {
      std::vector<base::UUID> out;
      for (int n : numbers) out.push_back(id(n));
      return out;
    };
    EXPECT_EQ(shown(), ids(c.shownBefore)) << "the list as it was, nothing emptied while the store is asked";
    for (const auto& text : c.answered) {
      app->answerHeld(text);
      main.drain();
    }
    EXPECT_EQ(shown(), ids(c.shownAfter));
  }
}

// While the store is asked for one key's answer the list shows the last answer it had; the answer
// replaces it when it comes, and the model tells its observers so the window draws it.
TEST_F(LibrarySearchTest, TheRecordsFoundForTheLastKeyStayUntilTheNextKeysAnswerComes) {
  app->holdsSearches = true;
  app->hits["quarterly"] = {id(3), id(1)};
  type("quarterly");
  app->answerHeld("quarterly");
  (void)notices();
  ASSERT_EQ(shown(), (std::vector<base::UUID>{id(1), id(3)}));
  type("quarterly plan");
  EXPECT_EQ(notices(), 1) << "the text typed";
  EXPECT_EQ(shown(), (std::vector<base::UUID>{id(1), id(3)})) << "kept while the store is asked";
  app->answerHeld("quarterly plan");
  EXPECT_EQ(notices(), 1) << "the answer came";
  EXPECT_EQ(shown(), (std::vector<base::UUID>{id(1), id(3)}));

  // A store write asks again for the same words; until answered, the list stays as it was.
  app->hits["quarterly plan"] = {id(3)};
  auto s = app->snapshot;
  s.records[4].title = "Quarterly plan";
  app->publish(s);
  EXPECT_EQ(shown(), (std::vector<base::UUID>{id(1), id(3)}));
  app->answerHeld("quarterly plan");
  main.drain();
  EXPECT_EQ(shown(), (std::vector<base::UUID>{id(3), id(5)}));
  EXPECT_EQ(app->searched, (std::vector<std::string>{"quarterly", "quarterly plan", "quarterly plan"}));
}

// A text every record says, then one nothing says, then every record again, as "t", "th" and
// "the" are: the rows go out of the list together and come back together. Whatever changed
// meanwhile, the list ends as a model reading the library afresh lists it, and only the rows of
// records that changed are made again.
TEST_F(LibrarySearchTest, RowsThatAllGoAndComeBackAreTheRowsOfTheirRecordsAsTheyAreNow) {
  app->hits["said"] = {id(1), id(2), id(3), id(4), id(5)};
  struct Case {
    std::string name;
    std::function<void()> whileNone;  // what happens while nothing is listed
    std::string back;                 // the text typed then
    std::vector<int> records;         // listed once it is answered
    bool rowsMade;                    // whether any row was made again on the way back
  };
  const auto nothing = [] {};
  auto rename = [this](int n, const char* title) {
    auto s = app->snapshot;
    s.records[std::size_t(n - 1)].title = title;
    app->publish(s);
  };
  auto drop = [this](int n) {
    auto s = app->snapshot;
    s.records.erase(s.records.begin() + (n - 1));
    app->publish(s);
  };
  const std::vector<Case> cases = {
      {"back as they went", nothing, "said", {1, 2, 3, 4, 5}, false},
      {"one renamed meanwhile", [&] { rename(3, "Résumé screening, again"); }, "said", {1, 2, 3, 4, 5}, true},
      {"the last deleted meanwhile", [&] { drop(5); }, "said", {1, 2, 3, 4}, false},
      {"the first deleted meanwhile", [&] { drop(1); }, "said", {2, 3, 4, 5}, false},
      {"a new record meanwhile, listed first",
       [&] {
         auto s = app->snapshot;
         RecordRow r = s.records[0];
         r.id = id(6);
         r.title = "Newest";
         r.startedAt = Timestamp{1'700'000'000'000, 0};
         s.records.insert(s.records.begin(), r);
         app->publish(s);
         app->hits["said"].insert(app->hits["said"].begin(), id(6));
       },
       "said",
       {6, 1, 2, 3, 4, 5},
       true},
      {"one starts transcribing meanwhile, no store write",
       [&] { app->transcribing = id(2); },
       "said",
       {1, 2, 3, 4, 5},
       true},
      {"some of them back first", [&] { listed("budget"); }, "said", {1, 2, 3, 4, 5}, false},
      {"back to a blank text", nothing, "", {1, 2, 3, 4, 5}, false},
  };
  const auto library = app->snapshot;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app->transcribing.reset();
    app->publish(library);
    app->hits["said"] = {id(1), id(2), id(3), id(4), id(5)};
    ASSERT_EQ(listed("").size(), 5u);
    ASSERT_EQ(listed("said").size(), 5u);
    ASSERT_EQ(listed("zqxj"), std::vector<base::UUID>{});
    c.whileNone();
    const auto edited = model->records().rowsEdited();
    std::vector<base::UUID> expected;
    for (int n : c.records) expected.push_back(id(n));
    EXPECT_EQ(listed(c.back), expected);
    EXPECT_EQ(model->records().rowsEdited() != edited, c.rowsMade);

    auto fresh = LibraryModel::make(app);
    fresh->records().searchText.set(c.back);
    (void)fresh->records().rows();
    main.drain();
    EXPECT_EQ(model->records().rows(), fresh->records().rows());
    EXPECT_EQ(model->records().dayGroups(), DayGroup::group(fresh->records().rows()));
  }
}

// The answer to a text typed while another's is on its way: the list keeps what it showed until
// the answer to the text as it is now comes, whether that lists every record, some or none.
TEST_F(LibrarySearchTest, TheListEmptiedOrFilledWaitsForTheAnswerToTheTextAsItIsNow) {
  app->holdsSearches = true;
  app->hits["said"] = {id(1), id(2), id(3), id(4), id(5)};
  app->hits["budget"] = {id(5)};
  struct Case {
    std::string name;
    std::string from;                // typed and answered first
    std::vector<std::string> typed;  // then a key at a time
    std::vector<std::string> answered;
    std::vector<int> shownBefore, shownAfter;
  };
  const std::vector<Case> cases = {
      {"every record, then none", "said", {"zqxj"}, {"zqxj"}, {1, 2, 3, 4, 5}, {}},
      {"none, then every record", "zqxj", {"said"}, {"said"}, {}, {1, 2, 3, 4, 5}},
      {"none, then every record typed past: some shown", "zqxj", {"said", "budget"}, {"said", "budget"}, {}, {5}},
      {"none, then every record answered after the next key's",
       "zqxj",
       {"said", "budget"},
       {"budget", "said"},
       {},
       {5}},
      {"every record, none on its way, every record again",
       "said",
       {"zqxj", "said"},
       {"zqxj"},
       {1, 2, 3, 4, 5},
       {1, 2, 3, 4, 5}},
  };
  auto ids = [](const std::vector<int>& numbers) {
    std::vector<base::UUID> out;
    for (int n : numbers) out.push_back(id(n));
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    type("");
    app->heldSearches.clear();
    type(c.from);
    if (!app->heldSearches.empty()) app->answerHeld(c.from);
    main.drain();
    for (const auto& text : c.typed) type(text);
    main.drain();
    EXPECT_EQ(shown(), ids(c.shownBefore));
    for (const auto& text : c.answered) {
      app->answerHeld(text);
      main.drain();
    }
    EXPECT_EQ(shown(), ids(c.shownAfter));
  }
}

}  // namespace
}  // namespace tallowmere::library
