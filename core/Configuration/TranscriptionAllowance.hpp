#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "packages/formats/CodingDeclarations.hpp"

namespace tallowmere {

// The service's limits and prices for transcription through the maker's service, read from the
// configuration's "transcription" section. Only `model` is compared on this side.
struct TranscriptionAllowance {
  std::int64_t perAccountMonthlySeconds = 0;
  std::optional<std::int64_t> perAccountDailySeconds;
  std::int64_t allMonthlyCents = 0;
  double alertShare = 0;
  std::int64_t priceMillicentsPerMinute = 0;
  std::string model;
  std::optional<std::string> previousModel;
  std::int64_t maxPartBytes = 0;
  std::int64_t timeoutSeconds = 0;

  bool operator==(const TranscriptionAllowance&) const = default;
};

void decode(marlowgate::ObjectReader& in, TranscriptionAllowance& record);
void encode(marlowgate::ObjectWriter& out, const TranscriptionAllowance& record);

}  // namespace tallowmere
