#include "core/Sharing/ShareManifest.hpp"

#include "packages/formats/FileKind.hpp"
#include "packages/formats/RecordCoding.hpp"

namespace tallowmere {

namespace {

template <typename Coder, typename Record>
void codeShareManifest(Coder& coder, Record& manifest) {
  MARLOWGATE_FIELDS(coder, manifest, shareID, shareKind, sender, record, asksOngoing, createdAt, parts);
}

template <typename Coder, typename Record>
void codeShareManifestSender(Coder& coder, Record& sender) {
  MARLOWGATE_FIELDS(coder, sender, accountID, publicKey, name);
}

template <typename Coder, typename Record>
void codeShareManifestPart(Coder& coder, Record& part) {
  MARLOWGATE_FIELDS(coder, part, name, kind, size, formatKind, formatVersion);
}

}  // namespace

MARLOWGATE_CODED_BY(ShareManifest::Sender, codeShareManifestSender)
MARLOWGATE_CODED_BY(ShareManifest::Part, codeShareManifestPart)
MARLOWGATE_CODED_BY(ShareManifest, codeShareManifest)

const marlowgate::FileKind<ShareManifest>& ShareManifest::kind() {
  static const marlowgate::FileKind<ShareManifest> value("share-manifest", 1);
  return value;
}

std::vector<std::string> ShareManifest::fieldPaths() { return marlowgate::listedPaths<ShareManifest>(); }

}  // namespace tallowmere
