// The double's reading of a request from the network over any bytes: whatever the method, path,
// query, headers and body, the answer is one the front can write (a status of HTTP's range, a
// refusal's body one JSON object with its "code"), and nothing crashes. The input is framed as
// lines: method, path, "name=value&…" query, bearer token ("-" for none, "TOKEN" for the signed-up
// account's), entity tag, range, then the body.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/KDFParameters.hpp"
#include "core/Account/KeyCopy.hpp"
#include "core/Service/ServiceSession.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesRoutes.hpp"
#include "fuzz/FuzzTarget.hpp"
#include "packages/formats/JSONValue.hpp"

namespace {

using namespace tallowmere;
using fuzz::require;

// One account signed up from one computer; its token stands in for "TOKEN".
std::string signedUp(FakeService& service) {
  const std::string email = "fuzz@example.com";
  auto challenge = service.account().signUpStart(email);
  SignUpRequest request;
  request.challengeID = challenge.value_or(base::UUID{});
  request.code = service.account().latestCode(email).value_or("");
  request.accountID = base::UUID::random();
  request.passwordSalt = base::Bytes(16, 1);
  request.kdf = KDFParameters::standard();
  request.signInSecret = base::bytesOf("sign-in secret");
  request.passwordCopy =
      KeyCopy{base::bytesOf("copy"), base::bytesOf("nonce"), KDFParameters::standard(), base::bytesOf("salt")};
  request.recoveryCopy = request.passwordCopy;
  request.recoverySecret = base::bytesOf("recovery secret");
  request.publicKey = base::bytesOf("public key");
  request.privateKeyCopy = SealedBytes{base::bytesOf("private key"), base::bytesOf("nonce")};
  request.device =
      ServiceDevice{base::UUID::random(), "linux", base::UUID::random(), base::UUID::random(), std::nullopt};
  auto session = service.account().signUpComplete(request);
  require(session.has_value(), "the fuzz account signs up");
  return session->accessToken;
}

std::string_view line(std::string_view& rest) {
  const auto end = rest.find('\n');
  const auto taken = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return taken;
}

std::optional<std::string> optionalText(std::string_view text) {
  if (text == "-") return std::nullopt;
  return std::string(text);
}

std::map<std::string, std::string> queryOf(std::string_view text) {
  std::map<std::string, std::string> query;
  while (!text.empty()) {
    const auto end = text.find('&');
    const auto pair = text.substr(0, end);
    const auto equals = pair.find('=');
    query[std::string(pair.substr(0, equals))] =
        equals == std::string_view::npos ? "" : std::string(pair.substr(equals + 1));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return query;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // One double for the whole run, as the front keeps one: what an input leaves behind (objects,
  // uploads, codes) meets the inputs after it.
  static FakeService service([] { return std::chrono::system_clock::now(); });
  static const std::string token = signedUp(service);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  RulesHttpRequest request;
  request.method = std::string(line(rest));
  request.path = std::string(line(rest));
  request.query = queryOf(line(rest));
  const auto bearer = line(rest);
  request.bearerToken = bearer == "TOKEN" ? std::optional(token) : optionalText(bearer);
  request.ifNoneMatch = optionalText(line(rest));
  request.range = optionalText(line(rest));
  request.body = base::Bytes(rest.begin(), rest.end());

  const auto answer = serveRulesRequest(service, request);
  require(answer.status >= 200 && answer.status <= 599, "the status is one HTTP has");
  if (answer.status >= 400) {
    const auto body = marlowgate::JSONValue::parse(std::string(answer.body.begin(), answer.body.end()));
    require(body.has_value() && body->object(), "a refusal's body is one JSON object");
    const auto* code = body->member("code");
    require(code && code->string() && !code->string()->empty(), "a refusal says its code");
  }
  if (answer.retryAfterSeconds) require(*answer.retryAfterSeconds >= 0, "a wait to retry is not negative");
  return 0;
}
