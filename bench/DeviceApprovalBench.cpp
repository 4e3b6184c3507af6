// One whole code exchange of device approval (the new computer's side made, the approving side
// made and offering, the proof, the approval with its seal, the opening) beside the seven plain
// constant-time modular powers over the same 3072-bit prime that it cannot do without: g^a, g^x
// (the verifier), g^b, g^x and the client's S, v^u and the server's S. Exponents of 256 bits, the
// client's S of 512 (a + u·x). Goal: the exchange at most 1.25 times the powers alone.
#include <benchmark/benchmark.h>

#include <openssl/bn.h>
#include <openssl/rand.h>

#include "base/UUID.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Account/ApprovalApprover.hpp"
#include "core/Account/ApprovalRequester.hpp"
#include "core/Account/SRP6a.hpp"

namespace {

using namespace tallowmere;

void DeviceApprovalWholeExchange(benchmark::State& state) {
  const auto accountID = base::UUID::random();
  const auto key = AccountKey::make();
  for (auto _ : state) {
    const auto requestID = base::UUID::random();
    ApprovalRequester requester;
    ApprovalApprover approver(requestID, "042137");
    auto offer = approver.offer();
    auto m1 = offer ? requester.prove("042137", requestID, *offer) : std::unexpected(DeviceApprovalError::ended);
    auto grant = m1 ? approver.approve(*m1, requester.srpA(), requester.publicKey(), key, accountID)
                    : std::unexpected(m1.error());
    auto opened = grant ? requester.open(*grant, accountID, requestID) : std::unexpected(grant.error());
    if (!opened || !(*opened == key)) {
      state.SkipWithError("the exchange failed");
      break;
    }
  }
}
BENCHMARK(DeviceApprovalWholeExchange)->Unit(benchmark::kMillisecond)->UseRealTime();

void DeviceApprovalPlainPowersAlone(benchmark::State& state) {
  const auto group = SRP6a::group3072();
  BN_CTX* context = BN_CTX_new();
  BIGNUM* prime = BN_bin2bn(group.prime.data(), static_cast<int>(group.prime.size()), nullptr);
  BIGNUM* base = BN_new();
  BIGNUM* exponent = BN_new();
  BIGNUM* result = BN_new();
  for (auto _ : state) {
    for (int power = 0; power < 7; ++power) {
      // The client's S has an exponent of a + u·x: 512 bits; the others 256.
      const int bits = power == 4 ? 512 : 256;
      BN_rand_range(base, prime);
      BN_rand(exponent, bits, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY);
      BN_set_flags(exponent, BN_FLG_CONSTTIME);
      if (!BN_mod_exp_mont_consttime(result, base, exponent, prime, context, nullptr)) {
        state.SkipWithError("the power failed");
        break;
      }
    }
  }
  BN_free(result);
  BN_free(exponent);
  BN_free(base);
  BN_free(prime);
  BN_CTX_free(context);
}
BENCHMARK(DeviceApprovalPlainPowersAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
