// The documents another account sends or the service keeps for this one, over any bytes: a share
// link, the share's manifest, the partners file, a claimer's receipt (sealed under the share's
// key, as it arrives) and the copies of a record (its details and transcript). Each reads back
// equal once written by the program's own writer, and a link's key and id read back exactly.
#include <string>

#include "base/Base64.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Shares/ShareReceipt.hpp"
#include "core/Sharing/PartnersFile.hpp"
#include "core/Sharing/ShareCipher.hpp"
#include "core/Sharing/ShareLink.hpp"
#include "core/Sharing/ShareManifest.hpp"
#include "core/Transcript/Transcript.hpp"
#include "fuzz/DocumentRoundTrip.hpp"
#include "fuzz/FuzzSamples.hpp"

namespace {

using namespace tallowmere;
using fuzz::require;

void sharingLinkRoundTrips(std::string_view text) {
  const auto link = ShareLink::parse(text);
  if (!link) return;
  const auto again = ShareLink::parse(ShareLink::make("https://tallowmere.example/", link->shareID, link->key));
  require(again && again->shareID == link->shareID &&
              base::Bytes(again->key.bytes().begin(), again->key.bytes().end()) ==
                  base::Bytes(link->key.bytes().begin(), link->key.bytes().end()),
          "a link's share and key read back exactly");
}

void sharingPartnersRoundTrip(std::string_view text) {
  const auto partners = PartnersFile::decoded(text);
  if (!partners) return;
  const auto written = partners->encoded();
  require(written.has_value(), "a partners file read can be written");
  require(PartnersFile::decoded(*written) == partners, "a partners file round-trips");
}

void sharingReceiptRoundTrips(base::ByteView plaintext) {
  const auto shareID = fuzz::samples::id(70);
  const auto key = fuzz::samples::shareKey();
  const auto sealed = ShareCipher::seal(plaintext, shareID, ShareReceipt::partName, key, AESGCM::Nonce{1});
  require(sealed.has_value(), "any bytes can be sealed");
  const auto receipt = ShareReceipt::opened(*sealed, shareID, key);
  require(!ShareReceipt::opened(*sealed, fuzz::samples::id(71), key), "a receipt opens only for its own share");
  if (!receipt) return;
  const auto again = receipt->sealed(shareID, key, AESGCM::Nonce{2});
  require(again && ShareReceipt::opened(*again, shareID, key) == receipt, "a receipt round-trips");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  sharingLinkRoundTrips(text);
  sharingPartnersRoundTrip(text);
  sharingReceiptRoundTrips(base::ByteView(data, size));
  fuzz::documentRoundTrips(text, ShareManifest::kind(), "a manifest round-trips");
  fuzz::documentRoundTrips(text, FileKinds::recordingDetails(), "a record's details round-trip");
  fuzz::documentRoundTrips(text, FileKinds::transcript(), "a transcript round-trips");
  return 0;
}
