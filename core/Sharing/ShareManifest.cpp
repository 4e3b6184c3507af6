#include "core/Sharing/ShareManifest.hpp"

#include "packages/formats/FileKind.hpp"
#include "packages/formats/RecordCoding.hpp"

namespace tallowmere {

namespace {

template <typename Coder, typename Record>
void codeShareManifest(Coder& coder, Record& manifest) {
  coder.field("shareID", manifest.shareID);
  coder.field("shareKind", manifest.shareKind);
  coder.field("sender", manifest.sender);
  coder.field("record", manifest.record);
  coder.field("asksOngoing", manifest.asksOngoing);
  coder.field("createdAt", manifest.createdAt);
  coder.field("parts", manifest.parts);
}

template <typename Coder, typename Record>
void codeShareManifestSender(Coder& coder, Record& sender) {
  coder.field("accountID", sender.accountID);
  coder.field("publicKey", sender.publicKey);
  coder.field("name", sender.name);
}

template <typename Coder, typename Record>
void codeShareManifestPart(Coder& coder, Record& part) {
  coder.field("name", part.name);
  coder.field("kind", part.kind);
  coder.field("size", part.size);
  coder.field("formatKind", part.formatKind);
  coder.field("formatVersion", part.formatVersion);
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
