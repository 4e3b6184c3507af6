#include "core/Account/KDFParameters.hpp"

#include "packages/formats/ObjectReader.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace tallowmere {

namespace {
template <typename Coder, typename Record>
void codeKDFParameters(Coder& coder, Record& parameters) {
  coder.field("algorithm", parameters.algorithm);
  coder.field("version", parameters.version);
  coder.field("memoryKiB", parameters.memoryKiB);
  coder.field("iterations", parameters.iterations);
  coder.field("parallelism", parameters.parallelism);
}
}  // namespace

void decode(marlowgate::ObjectReader& in, KDFParameters& parameters) { codeKDFParameters(in, parameters); }
void encode(marlowgate::ObjectWriter& out, const KDFParameters& parameters) { codeKDFParameters(out, parameters); }

}  // namespace tallowmere
