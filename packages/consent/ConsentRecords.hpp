#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "packages/consent/ConsentState.hpp"
#include "packages/consent/PurposeID.hpp"
#include "packages/formats/Timestamp.hpp"

namespace marlowgate {

class ObjectReader;
class ObjectWriter;

// One answer for one purpose.
struct ConsentRecord {
  PurposeID purpose;
  ConsentState state = ConsentState::declined;
  Timestamp at;
  std::int64_t policyVersion = 0;
  std::string appVersion;
  ChangedBy by = ChangedBy::person;
  std::optional<std::int64_t> wordsVersion;  // the version of the words the person was shown

  static const std::vector<std::string>& fieldPaths();
  bool operator==(const ConsentRecord&) const = default;
};

// One kind of thing sent, with its amount in the unit the kind implies.
struct SentItem {
  std::string kind;
  std::int64_t amount = 0;

  static const std::vector<std::string>& fieldPaths();
  bool operator==(const SentItem&) const = default;
};

// One sending of data for one purpose.
struct ShareRecord {
  PurposeID purpose;
  std::string recipient;
  std::vector<SentItem> sent;
  Timestamp at;
  std::optional<std::string> reference;  // something the person can recognise, e.g. a support identifier
  std::optional<std::int64_t> wordsVersion;

  static const std::vector<std::string>& fieldPaths();
  bool operator==(const ShareRecord&) const = default;
};

// One acceptance of the terms and the privacy policy.
struct TermsRecord {
  std::int64_t termsVersion = 0;
  std::int64_t policyVersion = 0;
  std::string appVersion;
  Timestamp at;
  Surface surface = Surface::linuxDesktop;

  static const std::vector<std::string>& fieldPaths();
  bool operator==(const TermsRecord&) const = default;
};

void decode(ObjectReader& in, ConsentRecord& record);
void encode(ObjectWriter& out, const ConsentRecord& record);
void decode(ObjectReader& in, SentItem& record);
void encode(ObjectWriter& out, const SentItem& record);
void decode(ObjectReader& in, ShareRecord& record);
void encode(ObjectWriter& out, const ShareRecord& record);
void decode(ObjectReader& in, TermsRecord& record);
void encode(ObjectWriter& out, const TermsRecord& record);

}  // namespace marlowgate
