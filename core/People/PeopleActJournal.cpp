/*
 * Keeps one JSON file per entry, named by the entry's id, so noting an id again replaces its file
 * and `remove` needs nothing but the id. An entry passes through `Noted` on its way to disk, and
 * `pending` takes the same path backwards. The object holds just the folder path; what is noted
 * lives on disk alone, which is what lets a later launch find it.
 */
#include "core/People/PeopleActJournal.hpp"

#include <algorithm>

#include "base/Files.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "packages/formats/FieldList.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace tallowmere {

namespace {

// The noted form of the values: folder paths as text, kinds as words.
struct NotedFiles {
  std::string folder;
  std::optional<std::vector<VoiceName>> names;
  std::optional<std::vector<RecordingDetails::Attendee>> attendees;
};

struct Noted {
  base::UUID id;
  std::string kind;
  marlowgate::Timestamp startedAt;
  std::vector<NotedFiles> targets;
};

// One field list serves both reading and writing, so a field added here is coded in both
// directions.
template <typename Coder, typename Record>
void codeFiles(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, folder, names, attendees);
}
void decode(marlowgate::ObjectReader& in, NotedFiles& r) { codeFiles(in, r); }
void encode(marlowgate::ObjectWriter& out, const NotedFiles& r) { codeFiles(out, r); }

template <typename Coder, typename Record>
void codeNoted(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, id, kind, startedAt, targets);
}
void decode(marlowgate::ObjectReader& in, Noted& r) { codeNoted(in, r); }
void encode(marlowgate::ObjectWriter& out, const Noted& r) { codeNoted(out, r); }

// These words are what the files hold. A changed word makes notes already on disk unknown to
// `entry`, and a new kind needs its row here: without one it is written as an empty word, which
// matches no row when read back.
constexpr std::pair<PeopleActJournal::Kind, const char*> kindWords[] = {{PeopleActJournal::Kind::act, "act"},
                                                                        {PeopleActJournal::Kind::undo, "undo"},
                                                                        {PeopleActJournal::Kind::putBack, "putBack"}};

Noted noted(const PeopleActJournal::Entry& entry) {
  Noted out{entry.id, "", entry.startedAt, {}};
  for (auto [kind, word] : kindWords)
    if (kind == entry.kind) out.kind = word;
  for (const auto& files : entry.targets) out.targets.push_back({files.folder.string(), files.names, files.attendees});
  return out;
}

std::optional<PeopleActJournal::Entry> entry(const Noted& in) {
  PeopleActJournal::Entry out{in.id, PeopleActJournal::Kind::act, in.startedAt, {}};
  auto word =
      std::find_if(std::begin(kindWords), std::end(kindWords), [&](auto pair) { return in.kind == pair.second; });
  // An unknown word gives no entry rather than falling back to `act`, the value `out` starts with.
  if (word == std::end(kindWords)) return std::nullopt;
  out.kind = word->first;
  for (const auto& files : in.targets) out.targets.push_back({files.folder, files.names, files.attendees});
  return out;
}

}  // namespace

bool PeopleActJournal::note(const Entry& entry) {
  // Encoding comes first, so an entry that cannot be encoded leaves the disk untouched.
  auto text = marlowgate::encodeJSON(noted(entry), marlowgate::JSONStyle::compact);
  if (!text) return false;
  if (!base::files::makeFolders(folder_)) return false;
  return base::files::writeAtomically(folder_ / (entry.id.text() + ".json"), *text, base::files::Durability::synced)
      .has_value();
}

// The outcome is dropped: a note that stays behind is answered by `pending` again, and its lists
// are then set once more.
void PeopleActJournal::remove(const base::UUID& id) { (void)base::files::removeItem(folder_ / (id.text() + ".json")); }

std::vector<PeopleActJournal::Entry> PeopleActJournal::pending() const {
  std::vector<Entry> entries;
  auto names = base::files::listFolder(folder_);
  // A folder that cannot be listed counts as one without notes.
  if (!names) return entries;
  for (const auto& name : *names) {
    if (!name.ends_with(".json")) continue;
    auto text = base::files::readText(folder_ / name);
    // A file that cannot be read or decoded is passed over and left in place, so it does not hold
    // back the other notes.
    if (!text) continue;
    auto decoded = marlowgate::decodeJSON<Noted>(*text);
    if (!decoded) continue;
    if (auto found = entry(*decoded)) entries.push_back(std::move(*found));
  }
  // File names carry ids, not times, so the order has to come from `startedAt`. With notes of 1000
  // ms and 2000 ms naming the same folder, the later one is replayed last and its lists stand.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.startedAt.millisecondsSince1970 < b.startedAt.millisecondsSince1970;
  });
  return entries;
}

}  // namespace tallowmere
