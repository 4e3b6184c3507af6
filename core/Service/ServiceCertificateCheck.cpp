/*
 * Spells a hex fingerprint for reading aloud or comparing: "ab12cd" becomes "AB:12:CD".
 */
#include "core/Service/ServiceCertificateCheck.hpp"

#include <cctype>

namespace tallowmere {

std::string fingerprintForPeople(const std::string& sha256) {
  std::string shown;
  for (std::size_t i = 0; i < sha256.size(); ++i) {
    // Skipping index 0 keeps a colon from leading the text.
    if (i > 0 && i % 2 == 0) shown += ':';
    shown += char(std::toupper(static_cast<unsigned char>(sha256[i])));
  }
  return shown;
}

}  // namespace tallowmere
