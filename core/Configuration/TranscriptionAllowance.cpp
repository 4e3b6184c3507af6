#include "core/Configuration/TranscriptionAllowance.hpp"

#include "packages/formats/ObjectWriter.hpp"

namespace tallowmere {

template <typename Coder, typename Record>
void codeMembers(Coder& coder, Record& record) {
  coder.field("perAccountMonthlySeconds", record.perAccountMonthlySeconds);
  coder.field("perAccountDailySeconds", record.perAccountDailySeconds);
  coder.field("allMonthlyCents", record.allMonthlyCents);
  coder.field("alertShare", record.alertShare);
  coder.field("priceMillicentsPerMinute", record.priceMillicentsPerMinute);
  coder.field("model", record.model);
  coder.field("previousModel", record.previousModel);
  coder.field("maxPartBytes", record.maxPartBytes);
  coder.field("timeoutSeconds", record.timeoutSeconds);
}

void decode(marlowgate::ObjectReader& in, TranscriptionAllowance& record) { codeMembers(in, record); }
void encode(marlowgate::ObjectWriter& out, const TranscriptionAllowance& record) { codeMembers(out, record); }

}  // namespace tallowmere
