// The update feed and the release notes over any bytes. Nothing is read from a feed whose
// signature does not verify; a signed feed reads whole or is refused as a failure value, and every
// item it offers has a build number of one sign at most that reads back as written, archive
// addresses with a host, and a publication day the clock holds. The release notes made from it,
// and the release-notes file read from any bytes, keep as a document that reads back equal.
#include <string>

#include "base/Base64.hpp"
#include "base/HttpsAddress.hpp"
#include "core/Updates/NotesMarkdown.hpp"
#include "core/Updates/ReleaseNotes.hpp"
#include "core/Updates/UpdateFeed.hpp"
#include "fuzz/DocumentRoundTrip.hpp"
#include "fuzz/FuzzSamples.hpp"
#include "packages/formats/OutsideTime.hpp"

namespace {

using namespace tallowmere;
using fuzz::require;

void updateFeedItemHolds(const UpdateFeed::Item& item) {
  if (const auto number = UpdateFeed::buildNumber(item.build)) {
    const std::string digits = item.build.starts_with('+') ? item.build.substr(1) : item.build;
    require(UpdateFeed::buildNumber(std::to_string(*number)) == number, "a build number reads back as written");
    require(digits.find_first_of("+-", 1) == std::string::npos, "a build number has one sign at most");
  }
  for (const auto& [architecture, archive] : item.archives)
    require(base::isHttpsAddress(archive.url) && archive.length > 0 && archive.sha256.size() == 32,
            "an archive is an https address with a host, a length and a digest");
  const auto notes = UpdateFeed::notes(item);
  require(notes.date.empty() || marlowgate::OutsideTime::fromDay(notes.date).has_value(),
          "a publication day is one the clock holds");
  (void)NotesMarkdown::parse(notes.notes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto publicKey = fuzz::samples::feedPublicKey();
  const auto forged = base::base64::encode(base::Bytes(64, 1));
  require(!UpdateFeed::read(bytes, forged, publicKey).has_value(), "nothing is read from an unsigned feed");

  const auto signature = marlowgate::ed25519::sign(fuzz::samples::feedPrivateKey(), base::bytesOf(bytes));
  const auto feed = UpdateFeed::read(bytes, base::base64::encode(*signature), publicKey);
  require(feed || (feed.error() != UpdateFeed::Failure::signatureInvalid &&
                   feed.error() != UpdateFeed::Failure::signatureMissing),
          "a signed feed is refused only for what it says");
  if (feed) {
    std::vector<ReleaseNotes::Build> builds;
    for (const auto& item : feed->items) {
      updateFeedItemHolds(item);
      builds.push_back(UpdateFeed::notes(item));
    }
    const auto notes = ReleaseNotes{}.merging(builds);
    const auto written = marlowgate::VersionedFile::encode(notes, ReleaseNotes::kind(), {});
    require(written.has_value(), "the release notes of a feed can be kept");
    require(fuzz::documentRoundTrips(*written, ReleaseNotes::kind(), "release notes round-trip") == notes,
            "the release notes of a feed are kept as they are");
  }
  fuzz::documentRoundTrips(bytes, ReleaseNotes::kind(), "a release-notes file round-trips");
  (void)NotesMarkdown::parse(bytes);
  return 0;
}
