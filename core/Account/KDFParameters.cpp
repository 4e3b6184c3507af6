/*
 * Reads and writes the password costs through one shared field list.
 */
#include "core/Account/KDFParameters.hpp"

#include "packages/formats/FieldList.hpp"
#include "packages/formats/ObjectReader.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace tallowmere {

namespace {
// Record is deduced as const when encoding and mutable when decoding, so one list serves both and
// the keys can't drift apart.
template <typename Coder, typename Record>
void codeKDFParameters(Coder& coder, Record& parameters) {
  MARLOWGATE_FIELDS(coder, parameters, algorithm, version, memoryKiB, iterations, parallelism);
}
}  // namespace

void decode(marlowgate::ObjectReader& in, KDFParameters& parameters) { codeKDFParameters(in, parameters); }
void encode(marlowgate::ObjectWriter& out, const KDFParameters& parameters) { codeKDFParameters(out, parameters); }

}  // namespace tallowmere
