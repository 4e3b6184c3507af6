/*
 * Ties the manifest, its sender and its parts to the versioned document format by naming their
 * coded fields and the manifest's file kind.
 */
#include "core/Sharing/ShareManifest.hpp"

#include "packages/formats/FileKind.hpp"
#include "packages/formats/RecordCoding.hpp"

namespace tallowmere {

MARLOWGATE_CODED_FIELDS(ShareManifest::Sender, accountID, publicKey, name)
MARLOWGATE_CODED_FIELDS(ShareManifest::Part, name, kind, size, formatKind, formatVersion)
MARLOWGATE_CODED_FIELDS(ShareManifest, shareID, shareKind, sender, record, asksOngoing, createdAt, parts)

const marlowgate::FileKind<ShareManifest>& ShareManifest::kind() {
  // Built once, on the first call; later calls give the same object.
  static const marlowgate::FileKind<ShareManifest> value("share-manifest", 1);
  return value;
}

std::vector<std::string> ShareManifest::fieldPaths() { return marlowgate::listedPaths<ShareManifest>(); }

}  // namespace tallowmere
