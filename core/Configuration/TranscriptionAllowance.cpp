/*
 * Reads and writes the allowance through one shared field list, so both directions cover the same
 * members.
 */
#include "core/Configuration/TranscriptionAllowance.hpp"

#include "packages/formats/FieldList.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace tallowmere {

// Record is deduced as const when encoding and as mutable when decoding, so one body serves both.
template <typename Coder, typename Record>
void codeMembers(Coder& coder, Record& record) {
  MARLOWGATE_FIELDS(coder, record, perAccountMonthlySeconds, perAccountDailySeconds, allMonthlyCents, alertShare,
                    priceMillicentsPerMinute, model, previousModel, maxPartBytes, timeoutSeconds);
}

void decode(marlowgate::ObjectReader& in, TranscriptionAllowance& record) { codeMembers(in, record); }
void encode(marlowgate::ObjectWriter& out, const TranscriptionAllowance& record) { codeMembers(out, record); }

}  // namespace tallowmere
