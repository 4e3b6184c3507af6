/*
 * Gives the people model a library to work on, with a real store, real files and a real writer
 * queue, while the window's side is only noted in plain fields. The fixture is itself the
 * PeopleLibrary, so the model reads the snapshot, queues its file work and sets screen and filter
 * through the overrides below. Results come back through a main queue that runs only when it is
 * drained. A test therefore starts an act, may look at the model while it runs, and calls settle()
 * before it checks the outcome. After a change made straight in the store, refresh() is needed for
 * the model to see it.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/MainQueue.hpp"
#include "base/SerialQueue.hpp"
#include "core/Formats/Attendees.hpp"
#include "core/People/PeopleActJournal.hpp"
#include "core/People/PeopleLibrary.hpp"
#include "core/People/PeopleModel.hpp"
#include "core/People/tests/PeopleRecordsOnDisk.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Undo/UndoManager.hpp"

namespace tallowmere::testing {

// A library of three records on disk and in a store of its own. People: Ann (1) speaks as voice
// 10n and is attendee 20n of each record n; Bob (2) is attendee 30n of each; Cy (3) is attendee
// 402 of record 2; the user (4) has no links.
class PeopleModelFixture : public StoreFixture, public PeopleLibrary {
 protected:
  // Well away from the records 1 to 3 and from the entries between 101 and 402, so an id can never
  // be taken for one of another kind.
  static inline const base::UUID ann = uuid(1001), bob = uuid(1002), cy = uuid(1003), me = uuid(1004);

  void SetUp() override {
    StoreFixture::SetUp();
    disk = std::make_unique<PeopleRecordsOnDisk>(folder_.path() / "records");
    journal_ = std::make_unique<PeopleActJournal>(folder_.path() / "People Acts");
    // All rows go in as one write. The first insert that fails ends it with its error, and the
    // ASSERT then stops the test before a model is made over half a library.
    ASSERT_EQ(store_->write([&](SQLiteConnection& db) -> SQLResult<bool> {
      for (int n = 1; n <= 3; ++n) {
        auto row = recordRow(n, n * 1000);
        // Ties the store's row to the folder on disk; the acts find a record's files through it.
        row.folderPath = disk->records[n - 1].folder.string();
        row.transcriptUpdatedAt = at(n * 1000);
        if (auto done = RecordRows::insertRecord(db, row); !done) return std::unexpected(done.error());
      }
      for (auto [id, name, isUser] : {std::tuple{ann, "Ann", false}, std::tuple{bob, "Bob", false},
                                      std::tuple{cy, "Cy", false}, std::tuple{me, "Me", true}}) {
        PersonRow p;
        p.id = id;
        p.createdAt = p.updatedAt = at(10);
        p.deviceID = storeDevice;
        p.name = name;
        // Made with the same function as the program's own keys, so that a name typed in other
        // case still meets this person.
        p.nameKey = Attendees::key(name);
        p.isUser = isUser;
        if (auto done = RecordRows::insertPerson(db, p); !done) return std::unexpected(done.error());
      }
      int n = 0;
      // Numbers its rows from 701 up, ten in all: three for each of the three records and one for
      // Cy. A speaker link names the voice, an attendee link the attendee's entry.
      auto link = [&](const base::UUID& person, int record, RecordPersonLink::Role role, std::optional<int> attendee,
                      std::optional<int> voice) -> SQLResult<void> {
        // Filled by position, so these values have to keep the order of the fields in
        // RecordPersonLink.
        RecordPersonLink l{uuid(700 + ++n),
                           at(10),
                           at(10),
                           std::nullopt,
                           storeDevice,
                           uuid(record),
                           person,
                           role,
                           attendee ? std::optional(uuid(*attendee)) : std::nullopt,
                           voice ? std::optional(uuid(*voice)) : std::nullopt};
        return RecordRows::insertLink(db, l);
      };
      using Role = RecordPersonLink::Role;
      for (int r = 1; r <= 3; ++r) {
        // The ids repeat those of the entries on disk: for record 2 voice 102, and attendees 202
        // and 302. This is how an entry is known to be Ann's or Bob's and not merely to share the
        // name.
        if (auto done = link(ann, r, Role::speaker, std::nullopt, 100 + r); !done) return std::unexpected(done.error());
        if (auto done = link(ann, r, Role::attendee, 200 + r, std::nullopt); !done)
          return std::unexpected(done.error());
        if (auto done = link(bob, r, Role::attendee, 300 + r, std::nullopt); !done)
          return std::unexpected(done.error());
      }
      if (auto done = link(cy, 2, Role::attendee, 402, std::nullopt); !done) return std::unexpected(done.error());
      return false;
    }),
              RecordStore::Outcome::done);
    // Comes before the model is made, so that it starts from the filled store and not from an
    // empty snapshot.
    refresh();
    model = PeopleModel::make(*this);
  }

  void TearDown() override {
    // An empty piece of work on the serial queue returns only when all queued before it has run.
    // File work could otherwise still reach for the model or the fixture while they are taken
    // down.
    writer.sync([] {});
    model.reset();
  }

  // Runs queued file work and what it hands back until nothing is left.
  void settle() {
    // File work hands its result to the main queue, and what runs there may queue more file work.
    // So the rounds go on until a drain finds nothing to run. The snapshot is renewed before each
    // drain, so that those steps see what the writer has just stored.
    do {
      writer.sync([] {});
      refresh();
    } while (main.drain() > 0);
    refresh();
  }
  void refresh() {
    snapshot_ = store_->snapshot();
    // Goes up with each snapshot, changed or not, so nothing worked out for an earlier one can
    // pass for current.
    ++version_;
  }

  struct Rows {
    std::vector<PersonRow> people;
    std::vector<RecordPersonLink> links;
    bool operator==(const Rows&) const = default;
  };
  // Whole rows and links, for comparing the store before an act with the store after its undo;
  // names alone would miss a changed stamp or link.
  Rows rows() { return {store_->allPeople(), store_->allLinks()}; }
  std::vector<std::string> livePeople() {
    std::vector<std::string> names;
    for (const auto& p : store_->people()) names.push_back(p.name);
    return names;
  }

  // ---- PeopleLibrary
  base::MainQueue& mainQueue() override { return main; }
  const RecordStoreSnapshot& storeSnapshot() const override { return snapshot_; }
  std::int64_t storeSnapshotVersion() const override { return version_; }
  RecordStore* recordStore() override { return store_.get(); }
  // A fixed time, later than the stamps set up above, which end at 3000.
  marlowgate::Timestamp now() const override { return at(9000); }
  void record(const TallowmereEvent& event) override { events.push_back(event); }
  std::vector<SharingPartner> peopleYouShareWith() const override { return partners; }
  std::string collationLocale() const override { return "en"; }
  UndoManager& undoManager() override { return undo; }
  std::string undoActionName(LibraryUndoAction action) const override { return std::string(base::toText(action)); }
  void reopenSelected() override { ++reopened; }
  void recordFilesChanged() override { ++rescans; }
  void setUserName(const std::string& name) override { userNames.push_back(name); }
  LibraryScreen screen() const override { return screen_; }
  void setScreen(LibraryScreen screen) override { screen_ = screen; }
  std::optional<LibraryListFilter> listFilter() const override { return filter_; }
  void setListFilter(std::optional<LibraryListFilter> filter) override { filter_ = filter; }
  // Without a filter every record is listed. With a person it is each record linked to them, once
  // only: Ann has two links to each record, and the break keeps the second from listing it again.
  std::vector<base::UUID> listedRecords() const override {
    std::vector<base::UUID> ids;
    const auto* person = filter_ ? std::get_if<LibraryListFilter::Person>(&filter_->value) : nullptr;
    for (const auto& record : snapshot_.records) {
      if (!filter_) {
        ids.push_back(record.id);
        continue;
      }
      if (!person) continue;  // no series in this library
      for (const auto& link : snapshot_.links)
        if (link.recordID == record.id && link.personID == person->id) {
          ids.push_back(record.id);
          break;
        }
    }
    return ids;
  }
  void selectRecord(const base::UUID& id) override { selected = id; }
  // The work runs on the writer's own thread, so a test may look at the files only after settle().
  void queueOnFileWriter(std::function<void()> work) override { writer.async(std::move(work)); }
  PeopleRecordFiles& files() override { return disk->files; }
  PeopleActJournal& journal() override { return *journal_; }

  // Runs nothing by itself, which lets a test see an act still running between its start and
  // settle().
  base::ManualMainQueue main;
  base::SerialQueue writer{"app.tallowmere.transcript-writer"};
  std::unique_ptr<PeopleRecordsOnDisk> disk;
  std::unique_ptr<PeopleActJournal> journal_;
  RecordStoreSnapshot snapshot_;
  std::int64_t version_ = 0;
  UndoManager undo;
  std::vector<TallowmereEvent> events;
  std::vector<SharingPartner> partners;
  std::vector<std::string> userNames;
  int reopened = 0, rescans = 0;
  LibraryScreen screen_ = LibraryScreen::records;
  std::optional<LibraryListFilter> filter_;
  std::optional<base::UUID> selected;
  // Made over this fixture, so it must not outlive it: TearDown lets it go while all the members
  // above still stand.
  std::shared_ptr<PeopleModel> model;
};

}  // namespace tallowmere::testing
