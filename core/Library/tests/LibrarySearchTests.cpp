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

  std::vector<base::UUID> listed(const std::string& text) {
    model->records().searchText.set(text);
    std::vector<base::UUID> ids;
    for (const auto& row : model->records().rows()) ids.push_back(row.id);
    return ids;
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

// A view that holds the rows of one generation need not compare them again while it stays.
TEST_F(LibrarySearchTest, TheRowsGenerationMovesOnlyWhenTheRowsReadChange) {
  struct Case {
    std::string change;
    std::function<void()> act;
    bool moves;
  };
  const std::vector<Case> cases = {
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    const auto before = model->records().rowsGeneration();
    c.act();
    EXPECT_EQ(model->records().rowsGeneration() != before, c.moves);
  }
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

}  // namespace
}  // namespace tallowmere::library
