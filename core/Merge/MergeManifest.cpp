/*
 * Reads and writes a merge's manifest as compact JSON, with one field list for both directions and
 * a check of the folder name on reading.
 */
#include "core/Merge/MergeManifest.hpp"

#include "core/Formats/PlainFileName.hpp"
#include "packages/formats/FieldList.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace tallowmere {
namespace {

// Record is const when writing and mutable when reading; sharing the body keeps the keys of both
// directions the same.
template <typename Coder, typename Record>
void codeManifest(Coder& coder, Record& manifest) {
  MARLOWGATE_FIELDS(coder, manifest, mergedID, mergedFolderName, sourceIDs);
  coder.fieldOr("committed", manifest.committed, false);
}

}  // namespace

void decode(marlowgate::ObjectReader& in, MergeManifest& manifest) { codeManifest(in, manifest); }
void encode(marlowgate::ObjectWriter& out, const MergeManifest& manifest) { codeManifest(out, manifest); }

std::optional<MergeManifest> MergeManifest::read(const std::filesystem::path& file) {
  auto text = base::files::readText(file);
  if (!text) return std::nullopt;
  auto manifest = marlowgate::decodeJSON<MergeManifest>(*text);
  // The name is later joined to a recordings folder to find the merged record, so it must not lead
  // anywhere else.
  if (!manifest || !isPlainFileName(manifest->mergedFolderName)) return std::nullopt;
  return std::move(*manifest);
}

std::string MergeManifest::encoded() const {
  // Should encoding fail, the empty object lacks the required keys, so reading it back gives none.
  return marlowgate::encodeJSON(*this, marlowgate::JSONStyle::compact).value_or("{}");
}

base::files::FileResult<void> MergeManifest::write(const std::filesystem::path& file) const {
  return base::files::writeAtomically(file, std::string_view(encoded()), base::files::Durability::synced);
}

}  // namespace tallowmere
