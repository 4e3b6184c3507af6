/*
 * Follows the people model through whole acts and through its screen state, over the three records
 * of the fixture. An act is started on the model, its file work runs on the writer, and after
 * settle() the tests compare files, store rows, the line shown, the undo steps and the journal
 * with what was there before. The other tests cover refusals, renames that turn into merges,
 * selection, changing screens and the filters. Several tables run on one model in turn, so the
 * order of their cases matters.
 */
#include <gtest/gtest.h>

#include "core/Formats/Attendees.hpp"
#include "core/People/tests/PeopleModelFixture.hpp"
#include "core/Store/Folders/HoldOffs.hpp"
#include "core/Store/Folders/StoreFolders.hpp"

namespace tallowmere::testing {
namespace {

using Names = std::vector<std::string>;

class PeopleModelTest : public PeopleModelFixture {
 protected:
  // Each record's voice names and attendee names, in record order.
  std::vector<std::pair<Names, Names>> onDisk() {
    std::vector<std::pair<Names, Names>> out;
    for (int n = 1; n <= 3; ++n) out.emplace_back(disk->voiceNames(n), disk->attendeeNames(n));
    return out;
  }
};

TEST_F(PeopleModelTest, RenameDeleteAndMergeChangeTheStoreAndEveryFileAndUndoPutsBothBack) {
  const auto filesBefore = onDisk();
  // Taken once, before the first case: each undo has to bring back exactly these files and rows.
  const auto rowsBefore = rows();
  struct Case {
    const char* what;
    // Only starts the act; the changes are there after settle().
    std::function<void(PeopleModel&)> act;
    std::vector<std::pair<Names, Names>> files;
    Names people;
    PeopleLine line;
  };
  // "(gone)" marks an entry that is withdrawn but still in its file. Bob never speaks, so deleting
  // him touches attendees only. Merging Ann into him withdraws her voice name and adds one for
  // Bob, while among the attendees he is listed already and she is only withdrawn.
  const std::vector<Case> cases{
      {"rename Ann",
       [](PeopleModel& m) { m.renamePerson(ann, "Anna"); },
       {{{"Anna"}, {"Anna", "Bob"}}, {{"Anna"}, {"Anna", "Bob", "Cy"}}, {{"Anna"}, {"Anna", "Bob"}}},
       {"Anna", "Bob", "Cy", "Me"},
       {PeopleLine::Renamed{"Ann", "Anna", 3}, true}},
      {"delete Bob",
       [](PeopleModel& m) { m.deletePerson(bob); },
       {{{"Ann"}, {"Ann", "Bob (gone)"}}, {{"Ann"}, {"Ann", "Bob (gone)", "Cy"}}, {{"Ann"}, {"Ann", "Bob (gone)"}}},
       {"Ann", "Cy", "Me"},
       {PeopleLine::Deleted{"Bob", 3}, true}},
      {"merge Ann into Bob",
       [](PeopleModel& m) { m.mergePerson(ann, bob, PersonMergeSource::menu); },
       {{{"Ann (gone)", "Bob"}, {"Ann (gone)", "Bob"}},
        {{"Ann (gone)", "Bob"}, {"Ann (gone)", "Bob", "Cy"}},
        {{"Ann (gone)", "Bob"}, {"Ann (gone)", "Bob"}}},
       {"Bob", "Cy", "Me"},
       {PeopleLine::Merged{"Ann", "Bob", 3, false, std::nullopt}, true}},
  };
  // The cases share one model and one library, so a case starts right only if the undo before it
  // put everything back.
  for (const auto& c : cases) {
    c.act(*model);
    // The main queue has not been drained yet, so the act cannot have ended.
    EXPECT_TRUE(*model->peopleActRunning) << c.what;
    settle();
    EXPECT_FALSE(*model->peopleActRunning) << c.what;
    EXPECT_EQ(onDisk(), c.files) << c.what;
    EXPECT_EQ(livePeople(), c.people) << c.what;
    EXPECT_EQ(*model->peopleLine, c.line) << c.what;
    EXPECT_EQ(model->peopleSteps->size(), 1u) << c.what;
    EXPECT_EQ(undo.undoActionName(), model->peopleSteps->front().name) << c.what;

    model->undoPeopleAct();
    settle();
    EXPECT_EQ(onDisk(), filesBefore) << c.what;
    // The store goes back to the same rows and links, not just to the same names.
    EXPECT_EQ(rows(), rowsBefore) << c.what;
    EXPECT_FALSE(model->peopleLine->has_value()) << c.what;
    EXPECT_TRUE(model->peopleSteps->empty()) << c.what;
    EXPECT_FALSE(undo.canUndo()) << c.what;
    EXPECT_FALSE(undo.canRedo()) << c.what;  // a people act is not redone; it is simply made again
    // A folder held off from the store during an act has to be given back, or the store would go
    // on passing it over.
    EXPECT_EQ(store_->folders().holdOffs().change([](HoldOffs& h) { return h.held; }).size(), 0u) << c.what;
  }
  // Compared after three acts and three undos: each hold on the files needs its release, on the
  // way back as well.
  EXPECT_EQ(disk->files.held, disk->files.released);
  EXPECT_TRUE(journal_->pending().empty());
  EXPECT_EQ(events.size(), 2u);  // the deletion and the merge, none for the rename or the undos
}

TEST_F(PeopleModelTest, AWriteThatFailsPartWayLeavesTheStoreAndEveryFileAsBeforeAndSaysSo) {
  const auto filesBefore = onDisk();
  const auto rowsBefore = rows();
  // Record 1 and the transcript of record 2 are written before this fails, so there is something
  // to put back.
  disk->files.failingDetails.insert(folderKey(disk->records[1].folder));
  model->renamePerson(ann, "Anna");
  settle();
  EXPECT_EQ(onDisk(), filesBefore);
  // The store must not keep the new name when the files could not take it.
  EXPECT_EQ(rows(), rowsBefore);
  EXPECT_EQ(*model->peopleLine, (PeopleLine{PeopleLine::Failed{false}, false}));
  // Nothing was changed in the end, so there is nothing to undo.
  EXPECT_TRUE(model->peopleSteps->empty());
  EXPECT_FALSE(undo.canUndo());
  EXPECT_EQ(disk->files.held, disk->files.released);
  EXPECT_TRUE(journal_->pending().empty());
}

TEST_F(PeopleModelTest, ActsAndUndosWaitForBlockedRecordsAndForEachOther) {
  // A second act while one runs is refused without a word.
  model->renamePerson(ann, "Anna");
  // The rename has not been settled, so this comes while it still runs; Bob is still there below.
  model->deletePerson(bob);
  EXPECT_FALSE(model->peopleRefusal->has_value());
  settle();
  EXPECT_EQ(livePeople(), (Names{"Anna", "Bob", "Cy", "Me"}));

  // A record of Bob's goes missing: acts on him and the undo of the rename are refused.
  exec("UPDATE records SET availability = 'missing' WHERE id = ?", {SQLValue(uuid(2).text())});
  // The row was changed behind the model, which judges by the snapshot and would otherwise still
  // take record 2 for present.
  refresh();
  EXPECT_EQ(model->personActBlocked(bob), PersonActBlock::unreachable);
  // The question is not even asked when the act could not be carried out; the refusal is set
  // instead.
  EXPECT_FALSE(model->deleteQuestion(bob));
  EXPECT_EQ(*model->peopleRefusal, PeopleRefusal::unreachable);
  EXPECT_TRUE(model->peopleUndoRefused());
  // The rename wrote to record 2 as well, so its undo needs that record back. The refused undo
  // uses up nothing: the step and the window's undo are both still there afterwards.
  model->undoPeopleAct();
  EXPECT_EQ(*model->peopleRefusal, PeopleRefusal::undoUnreachable);
  settle();
  EXPECT_EQ(disk->voiceNames(1), Names{"Anna"});
  EXPECT_EQ(model->peopleSteps->size(), 1u);
  EXPECT_TRUE(undo.canUndo());

  // Back in place, the undo runs.
  exec("UPDATE records SET availability = 'present' WHERE id = ?", {SQLValue(uuid(2).text())});
  refresh();
  model->undoPeopleAct();
  settle();
  EXPECT_EQ(disk->voiceNames(1), Names{"Ann"});
}

TEST_F(PeopleModelTest, AnActStillRunningWhenTheScreenIsLeftWritesItsFilesButLeavesNoStep) {
  model->renamePerson(ann, "Anna");
  // Called before the act is settled. The file work is queued by then and runs to its end, since
  // stopping would leave the records at odds; only the line and the undo step are dropped.
  model->endScreenActs();
  settle();
  EXPECT_EQ(disk->voiceNames(3), Names{"Anna"});
  EXPECT_FALSE(model->peopleLine->has_value());
  EXPECT_TRUE(model->peopleSteps->empty());
  EXPECT_FALSE(undo.canUndo());
  EXPECT_FALSE(*model->peopleActRunning);
}

TEST_F(PeopleModelTest, KeepingARenameToAnotherPersonsNameAsksToMergeThem) {
  model->beginPersonRename(cy);
  // Matches Bob in spite of the blanks and the small letter, by the same key as elsewhere.
  model->personDraft.set(" bob ");
  auto question = model->keepPersonRename();
  ASSERT_TRUE(question);
  // Cy stands in record 2 alone, hence the 1.
  EXPECT_EQ(*question, (PersonQuestion{PersonQuestion::Merge{cy, "Cy", bob, "Bob", 1}}));
  // The rename stays open while the question is unanswered, so the draft can still be changed.
  EXPECT_EQ(*model->renamingPerson, cy);

  model->personDraft.set("Me");
  // The user can be the one to merge with, like anybody else.
  EXPECT_EQ(model->renameMergeTarget()->id, me);

  model->beginPersonRename(me);
  model->personDraft.set("Myself");
  // The user's own name is handed to the library through setUserName, and no act on the records is
  // started.
  EXPECT_FALSE(model->keepPersonRename());
  EXPECT_EQ(userNames, Names{"Myself"});
  EXPECT_FALSE(*model->peopleActRunning);
}

TEST_F(PeopleModelTest, SelectionClicksShiftClicksAndCommandClicksFollowTheListedRows) {
  // Rows by name: Ann, Bob, Cy, Me.
  struct Step {
    const char* what;
    base::UUID id;
    bool extending, toggling;
    std::optional<base::UUID> selected;
    std::set<base::UUID> many;
  };
  // Each step goes on from the one before. The plain click on Bob sets the fixed end of a range,
  // so shift-clicking Me and then Cy first takes Bob to Me and then shrinks to Bob and Cy. Taking
  // out Ann, who was the selected one, hands that place to Cy. The set of many is filled only when
  // more than one person is selected, so single clicks leave it empty.
  const Step steps[] = {
      {"plain click", bob, false, false, bob, {}},
      {"shift-click down", me, true, false, me, {bob, cy, me}},
      {"shift-click back up", cy, true, false, cy, {bob, cy}},
      {"command-click adds", ann, false, true, ann, {ann, bob, cy}},
      {"command-click removes", ann, false, true, cy, {bob, cy}},
      {"plain click again", cy, false, false, cy, {}},
      {"command-click the only one", cy, false, true, std::nullopt, {}},
  };
  for (const auto& s : steps) {
    model->selectPerson(s.id, s.extending, s.toggling);
    EXPECT_EQ(*model->selectedPerson, s.selected) << s.what;
    EXPECT_EQ(*model->selectedPeople, s.many) << s.what;
  }
  model->selectPerson(ann);
  model->extendPersonSelection(-1);  // clamped at the first row
  EXPECT_EQ(*model->selectedPerson, ann);
  // Two rows down from Ann, the fixed end: Ann, Bob and Cy.
  model->extendPersonSelection(2);
  EXPECT_EQ(*model->selectedPeople, (std::set{ann, bob, cy}));
  model->peopleFind.set("b");
  // A single row left is no selection of many, so the answer is empty and not Bob.
  EXPECT_TRUE(model->selectedPeopleShown().empty());  // only Bob of them is listed
}

TEST_F(PeopleModelTest, LeavingAScreenEndsItsActsButKeepsTheSelectedPerson) {
  model->openScreen(LibraryScreen::people);
  EXPECT_EQ(*model->selectedPerson, ann);  // the first row
  model->openScreen(LibraryScreen::people);
  EXPECT_EQ(events.size(), 1u);  // the screen shown already: nothing at all

  model->selectPerson(bob);
  // A command-click, which makes it a selection of two for the change of screen to clear.
  model->selectPerson(cy, false, true);
  model->renamePerson(ann, "Anna");
  settle();
  model->beginPersonRename(bob);
  ASSERT_TRUE(undo.canUndo());
  // Four things are open by now: a selection of two, a finished act with its line and step, an
  // undo in the window, and a rename under way. All of them have to end here.
  model->openScreen(LibraryScreen::series);
  EXPECT_FALSE(*model->renamingPerson);
  EXPECT_TRUE(model->selectedPeople->empty());
  EXPECT_FALSE(*model->peopleLine);
  EXPECT_TRUE(model->peopleSteps->empty());
  EXPECT_FALSE(undo.canUndo());
  EXPECT_EQ(*model->selectedPerson, bob);  // the rename under way had selected him
  // One for each screen opened; the rename in between adds none.
  EXPECT_EQ(events.size(), 2u);

  // Sets the filter and the screen and then selects the first record listed, so the filter has to
  // be in place before the list is read.
  model->showRecords({LibraryListFilter::Person{cy}});
  EXPECT_EQ(screen_, LibraryScreen::records);
  EXPECT_EQ(selected, uuid(2));  // Cy's only record
  EXPECT_EQ(model->listFilterName(), "Cy");
  model->clearListFilter();
  EXPECT_FALSE(filter_);
  EXPECT_FALSE(model->listFilterName());
}

TEST_F(PeopleModelTest, TheShowFilterAndTheFindTextNarrowTheRows) {
  // Sharing is known from the library's partners, not from links, so Cy is found by the person id
  // given here.
  partners = {SharingPartner{cy, "Cy", base::UUID::random(), std::nullopt}};
  struct Case {
    PeopleShow show;
    const char* find;
    Names rows;
  };
  // Ann alone has speaker links. Bob and Cy are attendees who never spoke, and Me has no links, so
  // "on a list only" leaves the user out. In the last case filter and text both apply: Bob matches
  // the text but did not speak.
  const Case cases[] = {
      {PeopleShow::everyone, "", {"Ann", "Bob", "Cy", "Me"}},
      {PeopleShow::spoke, "", {"Ann"}},
      {PeopleShow::onAListOnly, "", {"Bob", "Cy"}},
      {PeopleShow::sharing, "", {"Cy"}},
      {PeopleShow::everyone, " B ", {"Bob"}},
      {PeopleShow::spoke, "b", {}},
  };
  for (const auto& c : cases) {
    model->peopleShow.set(c.show);
    model->peopleFind.set(c.find);
    Names rows;
    for (const auto& entry : model->peopleRows()) rows.push_back(entry.name);
    EXPECT_EQ(rows, c.rows) << base::toText(c.show) << " / " << c.find;
  }
  // The last case left no rows at all, and still all four people are counted: neither the filter
  // nor the text changes this number.
  EXPECT_EQ(model->peopleCount(), 4);
  EXPECT_EQ(model->listedRecordCount(), 3);
  EXPECT_EQ(model->personEntry(cy)->records(), 1);
  EXPECT_EQ(model->recordSummary(uuid(2))->title, "Meeting 2");
  // An id the snapshot does not hold gives no summary.
  EXPECT_FALSE(model->recordSummary(uuid(99)));
}

}  // namespace
}  // namespace tallowmere::testing
