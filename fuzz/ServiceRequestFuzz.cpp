// The service's reading of a request from the network over any bytes, with its store: whatever the
// method, path, query, headers and body, the answer is one the front can write (a status of HTTP's
// range, a refusal's body one JSON object with its "code"), nothing crashes, and what the service
// keeps on the disk reads back as the tables it holds. The input is framed as the double's request
// target frames it: method, path, "name=value&…" query, bearer token ("-" for none, "TOKEN" for
// the signed-up account's), entity tag, range, then the body.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "fuzz/FuzzTarget.hpp"
#include "packages/formats/JSONValue.hpp"
#include "service/Keeping/KeptService.hpp"
#include "service/Store/SQLiteServiceStore.hpp"
#include "service/Store/StateRows.hpp"

namespace {

using namespace tallowmere;
using fuzz::require;

struct ServiceRequestFuzzService {
  std::filesystem::path folder;
  std::string code;
  std::unique_ptr<service::KeptService> kept;
  std::string token;

  ServiceRequestFuzzService() {
    char pattern[] = "/tmp/tallowmere-fuzz-service-XXXXXX";
    require(::mkdtemp(pattern) != nullptr, "a folder for the store");
    folder = pattern;
    auto store = service::SQLiteServiceStore::open(folder);
    require(store.has_value(), "the store opens");
    auto opened = service::KeptService::open(std::move(*store), "https://127.0.0.1:1/",
                                             [this](const RulesSentCode& sent) { code = sent.code; });
    require(opened.has_value(), "the service opens on its store");
    kept = std::move(*opened);
    token = signedUp();
  }
  ~ServiceRequestFuzzService() {
    kept.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  // One account signed up from one computer; its token stands in for "TOKEN".
  std::string signedUp() {
    auto& account = kept->rules().account();
    auto challenge = account.signUpStart("fuzz@example.com");
    SignUpRequest request;
    request.challengeID = challenge.value_or(base::UUID{});
    request.code = code;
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
    auto session = account.signUpComplete(request);
    require(session.has_value(), "the fuzz account signs up");
    return session->accessToken;
  }

  // What a second reader of the store finds, as tables.
  service::stateRows::Tables keptTables() {
    auto store = service::SQLiteServiceStore::open(folder);
    require(store.has_value(), "the store opens for a second reader");
    auto rows = (*store)->rows();
    require(rows.has_value(), "the rows read");
    auto loaded =
        service::stateRows::tables(*rows, [&](const std::string& digest) -> std::expected<SharedBytes, std::string> {
          auto body = (*store)->body(digest);
          if (!body) return std::unexpected(body.error().reason);
          return *body;
        });
    require(loaded.damaged.empty(), "every kept row reads back with its body");
    return loaded.tables;
  }
};

std::string_view serviceRequestFuzzLine(std::string_view& rest) {
  const auto end = rest.find('\n');
  const auto taken = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return taken;
}

std::optional<std::string> serviceRequestFuzzOptional(std::string_view text) {
  if (text == "-") return std::nullopt;
  return std::string(text);
}

std::map<std::string, std::string> serviceRequestFuzzQuery(std::string_view text) {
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
  // One service for the whole run, as the program keeps one: what an input leaves behind meets
  // the inputs after it.
  static ServiceRequestFuzzService fuzzed;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  RulesHttpRequest request;
  request.method = std::string(serviceRequestFuzzLine(rest));
  request.path = std::string(serviceRequestFuzzLine(rest));
  request.query = serviceRequestFuzzQuery(serviceRequestFuzzLine(rest));
  const auto bearer = serviceRequestFuzzLine(rest);
  request.bearerToken = bearer == "TOKEN" ? std::optional(fuzzed.token) : serviceRequestFuzzOptional(bearer);
  request.ifNoneMatch = serviceRequestFuzzOptional(serviceRequestFuzzLine(rest));
  request.range = serviceRequestFuzzOptional(serviceRequestFuzzLine(rest));
  request.body = base::Bytes(rest.begin(), rest.end());

  const auto answer = fuzzed.kept->serve(request);
  require(answer.status >= 200 && answer.status <= 599, "the status is one HTTP has");
  require(answer.status != 503 || fuzzed.kept->lastFailure().empty(), "every change is kept");
  if (answer.status >= 400) {
    const auto body = marlowgate::JSONValue::parse(std::string(answer.body.begin(), answer.body.end()));
    require(body.has_value() && body->object(), "a refusal's body is one JSON object");
    const auto* code = body->member("code");
    require(code && code->string() && !code->string()->empty(), "a refusal says its code");
  }
  const auto held = fuzzed.kept->rules().snapshot();
  const auto kept = fuzzed.keptTables();
  require(kept.tables.accounts == held.tables.accounts, "the accounts kept are those held");
  require(kept.tables.sessions == held.tables.sessions, "the sessions kept are those held");
  require(kept.tables.devices == held.tables.devices, "the devices kept are those held");
  require(kept.tables.approvals == held.tables.approvals, "the approvals kept are those held");
  require(kept.data.objects == held.data.objects, "the objects kept are those held");
  require(kept.data.lastRevision == held.data.lastRevision, "the revisions kept are those held");
  require(kept.data.pendingUploads == held.data.pendingUploads, "the uploads kept are those held");
  require(kept.data.pendingRecordings == held.data.pendingRecordings, "the uploads in parts kept are those held");
  require(kept.data.sharesByID == held.data.sharesByID, "the shares kept are those held");
  require(kept.reports == held.reports, "the reports kept are those held");
  return 0;
}
