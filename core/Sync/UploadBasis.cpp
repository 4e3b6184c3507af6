/*
 * Loads the store's sync state once and links it by pointers, so that an upload pass looks things
 * up without querying again. The indexes and the present records point into the state and row
 * vectors of the same object, which therefore stay unchanged after loading. The object lives on
 * the heap and cannot be copied, which keeps those pointers valid when its owner changes.
 */
#include "core/Sync/UploadBasis.hpp"
#include "core/Store/Sync/StoreSync.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tallowmere {

std::size_t UploadBasis::IDHash::operator()(const base::UUID& id) const {
  std::uint64_t high = 0, low = 0;
  std::memcpy(&high, id.bytes.data(), sizeof high);
  std::memcpy(&low, id.bytes.data() + sizeof high, sizeof low);
  // Multiplying one half first keeps an id with two equal halves from hashing to 0, as a plain XOR
  // of the halves would.
  return static_cast<std::size_t>(high * 0x9E3779B97F4A7C15ULL ^ low);
}

std::size_t UploadBasis::IDHash::operator()(const Key& key) const {
  return (*this)(key.id) ^ (static_cast<std::size_t>(key.kind) * 0x9E3779B97F4A7C15ULL);
}

SQLResult<std::unique_ptr<const UploadBasis>> UploadBasis::read(RecordStore& store, const StoreSync::WriteMark& mark) {
  std::unique_ptr<UploadBasis> basis(new UploadBasis);
  basis->mark_ = mark;
  auto holds = store.sync().readHeldDeletions();
  if (!holds) return std::unexpected(holds.error());
  auto states = store.sync().readAllSyncObjects();
  if (!states) return std::unexpected(states.error());
  auto rows = store.sync().readRecordsForSync(true);
  if (!rows) return std::unexpected(rows.error());
  for (const auto& hold : *holds) basis->heldDeletions_.insert(hold.recordID);
  basis->states_ = std::move(*states);
  basis->rows_ = std::move(*rows);

  // From here on pointers into `states_` and `rows_` are handed out, so both vectors had to be in
  // their final place first; growing either later would leave the pointers dangling.
  basis->byObject_.reserve(basis->states_.size());
  for (const auto& state : basis->states_) {
    // Tombstones are found by kind and id too; only the look-up by record leaves them out.
    basis->byObject_.emplace(Key{state.kind, state.objectID}, &state);
    if (!state.isTombstone) basis->liveByRecord_[state.recordID].push_back(&state);
  }
  basis->present_.reserve(basis->rows_.size());
  basis->documentPaths_.reserve(2 * basis->rows_.size());
  for (const auto& row : basis->rows_) {
    if (row.deletedAt || row.availability != RecordRow::Availability::present) continue;
    auto folder = row.folder();
    auto details = folder / "details.json";
    auto transcript = folder / "record-transcript.json";
    basis->documentPaths_.insert(details.string());
    basis->documentPaths_.insert(transcript.string());
    // The folder is moved from only now, after both document paths were built from it. The live
    // list's address stays good because `liveByRecord_` is complete and its elements do not move.
    basis->present_.push_back({&row,
                               std::move(folder),
                               std::move(details),
                               std::move(transcript),
                               basis->state(SyncObjectKind::details, row.id),
                               basis->state(SyncObjectKind::transcript, row.id),
                               &basis->liveOf(row.id),
                               {},
                               {}});
  }
  // Records with the same start keep the store's order. Sorting moves only these entries, not the
  // rows and states they point to.
  std::stable_sort(basis->present_.begin(), basis->present_.end(), [](const Documents& a, const Documents& b) {
    return a.row->startedAt.millisecondsSince1970 > b.row->startedAt.millisecondsSince1970;
  });
  return std::unique_ptr<const UploadBasis>(std::move(basis));
}

const SyncObjectState* UploadBasis::state(SyncObjectKind kind, const base::UUID& objectID) const {
  auto found = byObject_.find(Key{kind, objectID});
  return found == byObject_.end() ? nullptr : found->second;
}

const std::vector<const SyncObjectState*>& UploadBasis::liveOf(const base::UUID& recordID) const {
  // Static, so that the reference outlives the call and a record without live states still gets a
  // list, an empty one.
  static const std::vector<const SyncObjectState*> none;
  auto found = liveByRecord_.find(recordID);
  return found == liveByRecord_.end() ? none : found->second;
}

}  // namespace tallowmere
