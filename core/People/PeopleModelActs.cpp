/*
 * Turns a request to rename, delete or merge people into an act for `run`: the people it touches,
 * a store change, the matching file changes and a closing callback. Renames and deletes can first
 * yield a `PersonQuestion`, which changes no stored data; the act itself starts with a separate
 * call. An open rename lives in `renamingPerson` and `personDraft`. The closing callbacks run
 * after hops to the file writer, so they work from values copied beforehand.
 */
#include <algorithm>

#include "core/Formats/Attendees.hpp"
#include "core/People/PeopleLibrary.hpp"
#include "core/People/PeopleModel.hpp"
#include "core/Store/People/StorePeople.hpp"
#include "core/Store/RecordStore.hpp"

namespace tallowmere {

// Splits the live attendee links into those of the given people and those of anyone else. With
// people {A} and links A to a1, B to b1 and A to none, `attendeeIDs` gets a1 and
// `otherAttendeeIDs` gets b1. An id without a row is left out of `ids`, so its links count as
// someone else's. Without a store both attendee sets stay empty.
NamedPeople PeopleModel::namedPeople(const std::vector<UUID>& people) {
  NamedPeople named;
  for (const auto& id : people)
    if (const auto* row = personRow(id)) {
      named.ids.insert(id);
      named.keys.insert(row->nameKey);
    }
  // Read from the store itself: the attendee entries are the links' own, not the snapshot's.
  if (auto* store = library_.recordStore())
    for (const auto& link : store->allLinks()) {
      if (link.deletedAt || !link.attendeeID) continue;
      (named.ids.contains(link.personID) ? named.attendeeIDs : named.otherAttendeeIDs).insert(*link.attendeeID);
    }
  return named;
}

void PeopleModel::beginPersonRename(const UUID& person) {
  const auto* row = personRow(person);
  if (!row) return;
  // A blocked person leaves the draft, the open rename and the selection as they were.
  if (auto block = personActBlocked(person)) {
    refuse(*block);
    return;
  }
  peopleRefusal.set(std::nullopt);
  renamingPerson.set(person);
  personDraft.set(row->name);
  selectedPerson.set(person);
}

// Empties the draft too, so a caller that still needs the typed name must read it first.
void PeopleModel::cancelPersonRename() {
  renamingPerson.set(std::nullopt);
  personDraft.set("");
}

// Finds the other person whose name key equals the draft's. The user's own rename has no merge
// target, nor has a draft whose key is empty.
std::optional<PersonEntry> PeopleModel::renameMergeTarget() {
  if (!*renamingPerson) return std::nullopt;
  const auto* row = personRow(**renamingPerson);
  if (!row || row->isUser) return std::nullopt;
  const auto key = Attendees::key(*personDraft);
  if (key.empty()) return std::nullopt;
  const PersonRow* target = nullptr;
  for (const auto& other : library_.storeSnapshot().people) {
    if (other.id == row->id || other.nameKey != key) continue;
    // The first match stays unless a later one is the user: with matches B, C (the user) and D in
    // that order, the target goes from B to C and stays there.
    if (!target || (other.isUser && !target->isUser)) target = &other;
  }
  if (!target) return std::nullopt;
  return personEntry(target->id);
}

// Returns a question when the draft names someone else, and leaves the rename open meanwhile;
// `mergePeople` or `cancelPersonRename` closes it. The other ways through, once the person is
// found, close it here.
std::optional<PersonQuestion> PeopleModel::keepPersonRename() {
  if (!*renamingPerson) return std::nullopt;
  const auto person = **renamingPerson;
  const auto* row = personRow(person);
  if (!row) return std::nullopt;
  // Read before `cancelPersonRename` empties the draft.
  const auto name = Attendees::clean(*personDraft);
  if (auto block = personActBlocked(person)) {
    cancelPersonRename();
    refuse(*block);
    return std::nullopt;
  }
  if (auto target = renameMergeTarget()) {
    const auto entry = personEntry(person);
    return PersonQuestion{
        PersonQuestion::Merge{person, row->name, target->id, target->name, entry ? entry->records() : 0}};
  }
  cancelPersonRename();
  if (name.empty() || name == row->name) return std::nullopt;
  // The user's name is set through the library and not as a people act, so this path pushes no
  // undo step.
  if (row->isUser) {
    library_.setUserName(name);
    return std::nullopt;
  }
  const auto key = Attendees::key(name);
  // `renameMergeTarget` also comes back empty when the matching person has no entry. This check
  // then keeps two people from ending up with one key. Only others are compared, so a new spelling
  // with the person's own key goes through.
  for (const auto& other : library_.storeSnapshot().people)
    if (other.id != person && other.nameKey == key) return std::nullopt;
  renamePerson(person, name);
  return std::nullopt;
}

void PeopleModel::renamePerson(const UUID& person, const std::string& name) {
  const auto* row = personRow(person);
  if (!row) return;
  const auto from = row->name;
  const auto moment = library_.now();
  // `namedPeople` is evaluated here, before the store changes, so it holds the key of the old
  // name, which the file change gets along with the new one.
  run({{person},
       LibraryUndoAction::renamePerson,
       [person, name, moment](RecordStore& store) { return store.persons().renamePerson(person, name, moment); },
       PeopleChanges::rename(namedPeople({person}), name),
       [this, from, name](std::int64_t records, bool current) {
         if (current) peopleLine.set(PeopleLine{PeopleLine::Renamed{from, name, records}, true});
       }});
}

// Only asks. The user cannot be deleted, and a blocked person gives a refusal in place of a
// question.
std::optional<PersonQuestion> PeopleModel::deleteQuestion(const UUID& person) {
  const auto entry = personEntry(person);
  if (!entry || entry->isUser) return std::nullopt;
  if (auto block = personActBlocked(person)) {
    refuse(*block);
    return std::nullopt;
  }
  return PersonQuestion{PersonQuestion::Delete{person, entry->name, entry->records(), entry->hasVoice}};
}

// Checks for the user again, since it does not depend on `deleteQuestion` having been called
// first.
void PeopleModel::deletePerson(const UUID& person) {
  const auto* row = personRow(person);
  const auto entry = personEntry(person);
  if (!row || row->isUser || !entry) return;
  const auto name = row->name;
  const auto moment = library_.now();
  run({{person},
       LibraryUndoAction::deletePerson,
       [person, moment](RecordStore& store) { return store.persons().deletePerson(person, moment); },
       PeopleChanges::remove(namedPeople({person})),
       [this, person, name, hadVoice = entry->hasVoice](std::int64_t records, bool current) {
         // The event is recorded even when the screen was closed meanwhile; the selection and the
         // line belong to the opening that started the act.
         library_.record(PeopleUsageEvents::personDeleted(records, hadVoice));
         if (!current) return;
         if (*selectedPerson == person) selectedPerson.set(std::nullopt);
         peopleLine.set(PeopleLine{PeopleLine::Deleted{name, records}, true});
       }});
}

void PeopleModel::mergePerson(const UUID& person, const UUID& into, PersonMergeSource from) {
  mergePeople({person}, into, from);
}

// Merges the people into `into` as one act with one undo step. Ids without a row, the user and the
// target itself drop out of the sources: {A, user, B} into B merges only A.
void PeopleModel::mergePeople(const std::vector<UUID>& people, const UUID& into, PersonMergeSource from) {
  cancelPersonRename();
  std::vector<const PersonRow*> sources;
  for (const auto& id : people)
    if (const auto* row = personRow(id); row && !row->isUser && id != into) sources.push_back(row);
  if (sources.empty()) return;
  const auto* target = personRow(into);
  if (!target) return;
  // `run` checks only the people listed in the act, which are the sources, so a target who is the
  // user is checked here.
  if (target->isUser)
    if (auto block = recordsBlocked(into)) {
      refuse(*block);
      return;
    }

  // The three lists run in step: index i is the same source in each, and the closing callback
  // relies on that. The counts are those from before the merge.
  std::vector<UUID> ids;
  std::vector<std::string> names;
  std::vector<std::int64_t> counts;
  for (const auto* row : sources) {
    ids.push_back(row->id);
    names.push_back(row->name);
    const auto entry = personEntry(row->id);
    counts.push_back(entry ? entry->records() : 0);
  }
  const auto firstEntry = personEntry(ids.front());
  const auto targetEntry = personEntry(into);
  std::optional<SameNamePeople> sameName;
  // Kept only for a single source that shares its key with a target other than the user; the line
  // then uses the wording for one name.
  if (sources.size() == 1 && sources.front()->nameKey == target->nameKey && !target->isUser)
    sameName =
        SameNamePeople{counts.front(), targetEntry ? targetEntry->records() : 0,
                       firstEntry ? firstEntry->last : std::nullopt, targetEntry ? targetEntry->last : std::nullopt};
  const auto targetName = target->name;
  const bool intoYou = target->isUser;
  const auto moment = library_.now();
  run({ids, LibraryUndoAction::mergePeople,
       [ids, into, moment](RecordStore& store) { return store.persons().mergePeople(ids, into, moment); },
       PeopleChanges::merge(namedPeople(ids), into, targetName),
       [this, ids, names, counts, into, targetName, intoYou, sameName, from](std::int64_t records, bool current) {
         // One event per source. A single source reports the records the act changed; several
         // report their own earlier counts, so sources with 3 and 5 records send 3 and 5, whatever
         // the act's total.
         for (std::size_t i = 0; i < ids.size(); ++i)
           library_.record(PeopleUsageEvents::personMerged(ids.size() == 1 ? records : counts[i], from));
         if (!current) return;
         // A selected person who was merged away hands the selection to the target; any other
         // selection stays.
         if (*selectedPerson && std::find(ids.begin(), ids.end(), **selectedPerson) != ids.end())
           selectedPerson.set(into);
         selectedPeople.set({});
         personAnchor.set(into);
         if (ids.size() == 1)
           peopleLine.set(PeopleLine{PeopleLine::Merged{names.front(), targetName, records, intoYou, sameName}, true});
         else
           peopleLine.set(PeopleLine{PeopleLine::MergedSeveral{names, targetName, records, intoYou}, true});
       }});
}

}  // namespace tallowmere
