// A problem report's draft over any bytes: what reads keeps as a document that reads back equal,
// and an image it names is joined into a path only when its file is one of the plain names.
#include <string>

#include "core/Reports/ReportDraft.hpp"
#include "fuzz/DocumentRoundTrip.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tallowmere;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto draft = fuzz::documentRoundTrips(text, ReportDraft::kind(), "a report draft round-trips");
  if (!draft) return 0;
  for (const auto& image : draft->images)
    if (ReportDraft::isPlainImageFile(image))
      fuzz::require(image.file.find('/') == std::string::npos && image.file != ".." && !image.file.empty(),
                    "an image's file is one plain name");
  (void)draft->hasContent();
  (void)draft->allStored();
  return 0;
}
