/*
 * Turns the text of service.json into a ServiceConfig, or into a message about what is wrong with
 * it. readServiceConfig starts from the defaults and lets each helper overwrite what its members
 * give, so an absent member keeps its default. Rules that join several members are checked once
 * those members have been read, and the first failure ends the reading, so a caller gets a whole
 * config or none. No file is opened: those named are kept as paths. An unknown member is refused
 * inside limits but passes unremarked at the top level.
 */
#include "service/Program/ServiceConfig.hpp"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <iterator>
#include <string_view>

#include "base/HttpsAddress.hpp"
#include "base/Text.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere::service {

namespace {

using marlowgate::JSONValue;

// An absent member is no failure and leaves `out` as it was. A present one must be a text that is
// not empty, which lets callers take an `out` that is still empty as "not given".
std::expected<void, std::string> serviceConfigText(const JSONValue& document, const char* name, std::string& out) {
  const JSONValue* member = document.member(name);
  if (!member) return {};
  if (!member->string() || member->string()->empty()) return std::unexpected(std::string(name) + " must be a text");
  out = *member->string();
  return {};
}

std::expected<void, std::string> serviceConfigNames(const JSONValue& document, std::vector<std::string>& out) {
  const JSONValue* member = document.member("certificateNames");
  if (!member) return {};
  if (!member->array() || member->array()->empty()) return std::unexpected("certificateNames must be a list of texts");
  // A list that is given replaces the default names; it does not add to them.
  out.clear();
  for (const auto& name : *member->array()) {
    if (!name.string() || name.string()->empty()) return std::unexpected("certificateNames must be a list of texts");
    out.push_back(*name.string());
  }
  return {};
}

// Takes texts that readServiceConfig has already read, empty meaning not given. The database goes
// into the config first because the rule for sharedBodies looks for it there.
std::expected<void, std::string> serviceConfigStore(const std::string& database, const std::string& sharedBodies,
                                                    ServiceConfig& config) {
  if (!database.empty()) config.database = database;
  if (sharedBodies.empty()) return {};
  if (!config.database) return std::unexpected("sharedBodies needs a database");
  if (!std::filesystem::path(sharedBodies).is_absolute())
    return std::unexpected("sharedBodies must be an absolute folder");
  config.sharedBodies = sharedBodies;
  return {};
}

std::expected<void, std::string> serviceConfigDatabaseWait(const JSONValue& document, ServiceConfig& config) {
  const JSONValue* member = document.member("databaseWaitSeconds");
  if (!member) return {};
  // The range is tested before the cast to int, so the cast cannot cut the number short. Both
  // ends, 0 and 3600, are allowed.
  if (!member->integer() || *member->integer() < 0 || *member->integer() > 3600)
    return std::unexpected("databaseWaitSeconds must be a whole number from 0 to 3600");
  config.databaseWaitSeconds = static_cast<int>(*member->integer());
  return {};
}

// Keeps "not given" apart from a value: `out` is set only when the member is there and has passed,
// so the rules on which members belong together can ask has_value.
std::expected<void, std::string> serviceConfigOptionalText(const JSONValue& document, const char* name,
                                                           std::optional<std::string>& out) {
  if (!document.member(name)) return {};
  std::string text;
  if (auto read = serviceConfigText(document, name, text); !read) return read;
  out = std::move(text);
  return {};
}

// An https address by the client's one rule, ending in "/" (the log names the endpoint; its key has
// a member of its own, and the rule refuses a user name or password in the address).
bool serviceConfigEndpointAddress(std::string_view address) {
  return base::isHttpsAddress(address) && address.ends_with("/");
}

std::expected<void, std::string> serviceConfigTranscription(const JSONValue& document, ServiceConfig& config) {
  // These two are read as texts first because the loop fills optional strings, while the config is
  // given them as paths.
  std::optional<std::string> keyFile;
  std::optional<std::string> certificate;
  for (auto [name, out] :
       {std::pair{"transcriptionEndpoint", &config.transcriptionEndpoint},
        std::pair{"transcriptionKey", &config.transcriptionKey}, std::pair{"transcriptionKeyFile", &keyFile},
        std::pair{"transcriptionCertificate", &certificate}})
    if (auto read = serviceConfigOptionalText(document, name, *out); !read) return read;
  if (const JSONValue* seconds = document.member("transcriptionSecondsPerMonth")) {
    if (!seconds->integer() || *seconds->integer() < 0)
      return std::unexpected("transcriptionSecondsPerMonth must be a whole number of 0 or more");
    config.transcriptionSecondsPerMonth = *seconds->integer();
  }
  if (keyFile) config.transcriptionKeyFile = *keyFile;
  if (certificate) config.transcriptionCertificate = *certificate;
  const bool keyed = config.transcriptionKey || config.transcriptionKeyFile;
  if (!config.transcriptionEndpoint) {
    // Refused, not ignored, so that an endpoint left out or misspelt is noticed.
    // transcriptionSecondsPerMonth is exempt: the default text sets it without an endpoint.
    if (keyed || certificate) return std::unexpected("a transcription key or certificate needs transcriptionEndpoint");
    return {};
  }
  if (!serviceConfigEndpointAddress(*config.transcriptionEndpoint))
    return std::unexpected("transcriptionEndpoint must begin with https:// and end with /, without a user name");
  // Equal answers mean neither or both: false == false is no key at all, true == true is two rival
  // ones. Exactly one passes.
  if (config.transcriptionKey.has_value() == config.transcriptionKeyFile.has_value())
    return std::unexpected("transcriptionEndpoint needs one of transcriptionKey and transcriptionKeyFile");
  // Only a key written in service.json can be judged here; a key file is recorded by its path,
  // unread.
  if (config.transcriptionKey) {
    const auto& key = *config.transcriptionKey;
    if (!base::isVisibleASCII(key)) return std::unexpected("transcriptionKey must be visible text without spaces");
  }
  return {};
}

// "smtps://host[:port]" or "smtp://host[:port]", with an optional "/" and no user name in it.
bool serviceConfigMailAddress(std::string_view address) {
  for (std::string_view scheme : {"smtps://", "smtp://"}) {
    if (!address.starts_with(scheme)) continue;
    auto host = address.substr(scheme.size());
    // One ending slash is dropped, and any other fails the test of characters below. After the
    // scheme, "mail:465/" becomes "mail:465" and passes, while "me@mail" fails at the "@". The
    // brackets and colons let an IPv6 host through. The test is of the characters, not of the form
    // of the host or the range of the port.
    if (host.ends_with("/")) host.remove_suffix(1);
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
    });
  }
  return false;
}

std::expected<void, std::string> serviceConfigMail(const JSONValue& document, ServiceConfig& config) {
  std::optional<std::string> passwordFile;
  std::optional<std::string> certificate;
  for (auto [name, out] : {std::pair{"smtpServer", &config.smtpServer}, std::pair{"smtpFrom", &config.smtpFrom},
                           std::pair{"smtpUser", &config.smtpUser}, std::pair{"smtpPassword", &config.smtpPassword},
                           std::pair{"smtpPasswordFile", &passwordFile}, std::pair{"smtpCertificate", &certificate}})
    if (auto read = serviceConfigOptionalText(document, name, *out); !read) return read;
  if (passwordFile) config.smtpPasswordFile = *passwordFile;
  if (certificate) config.smtpCertificate = *certificate;
  // True when even one smtp member is given. With codes "log" such a member would have no effect,
  // so it is refused.
  const bool named =
      config.smtpServer || config.smtpFrom || config.smtpUser || config.smtpPassword || passwordFile || certificate;
  if (config.codes == "log") {
    if (named) return std::unexpected("the smtp members need codes = \"smtp\"");
    return {};
  }
  if (config.codes != "smtp") return std::unexpected("codes must be \"log\" or \"smtp\"");
  if (!config.smtpServer || !serviceConfigMailAddress(*config.smtpServer))
    return std::unexpected("smtpServer must be smtps://host[:port] or smtp://host[:port]");
  if (!config.smtpFrom || !base::isVisibleASCII(*config.smtpFrom) ||
      std::count(config.smtpFrom->begin(), config.smtpFrom->end(), '@') != 1)
    return std::unexpected("smtpFrom must be the address codes are sent from");
  const bool secret = config.smtpPassword || config.smtpPasswordFile;
  // The first half refuses a user without a password and a password without a user; the second
  // refuses two passwords. With all three absent both halves are false, and a server without a
  // login passes.
  if (config.smtpUser.has_value() != secret || (config.smtpPassword && config.smtpPasswordFile))
    return std::unexpected("smtpUser needs one of smtpPassword and smtpPasswordFile, and they need it");
  if (config.smtpUser && !base::isVisibleASCII(*config.smtpUser))
    return std::unexpected("smtpUser must be visible text without spaces");
  return {};
}

// The front listens on one IPv4 address given as four numbers; anything else would be read here
// and fail only once the program starts, so it is refused with what is wrong with it.
std::expected<void, std::string> serviceConfigHost(const std::string& host) {
  // Only the verdict of inet_pton is used; the config keeps the text. It wants all four numbers,
  // so a short form such as "127.1" is refused.
  in_addr listened{};
  if (::inet_pton(AF_INET, host.c_str(), &listened) == 1) return {};
  const auto told = [](const char* why) {
    return std::unexpected(std::string("host ") + why +
                           ": it must be an IPv4 address of this computer to listen on, four numbers from 0 to "
                           "255 (\"127.0.0.1\", or \"0.0.0.0\" for every one)");
  };
  // The colon is looked for before letters: "fe80::1" has both and would otherwise be called a
  // name. "127.1" has neither and gets the last message.
  if (host.find(':') != std::string::npos) return told("is an IPv6 address or carries a port (the port goes in port)");
  if (std::any_of(host.begin(), host.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
    return told("is a name, not an address (clients are given a name through address)");
  return told("is not an address");
}

// One whole number of "limits" within its range.
struct ServiceConfigLimit {
  const char* name;
  std::int64_t least;
  std::int64_t most;
  // Stores a number already found in range. Each limit has its own function because the bounds
  // differ in type: sizes, counts and seconds.
  std::function<void(platform::BoundedFrontBounds&, std::int64_t)> put;
};

std::expected<void, std::string> serviceConfigLimits(const JSONValue& document, platform::BoundedFrontBounds& out) {
  const JSONValue* member = document.member("limits");
  if (!member) return {};
  if (!member->object()) return std::unexpected("limits must be an object");
  constexpr std::int64_t mebibyte = 1 << 20;
  // The ranges also guard the casts in these functions: 10,000 connections fit an unsigned, and
  // the 1 MiB for headBytes fits a size_t. A wider range has to be checked against the type it
  // ends in.
  const ServiceConfigLimit limits[] = {
      {"headBytes", 4096, mebibyte, [](auto& l, std::int64_t v) { l.request.headBytes = static_cast<std::size_t>(v); }},
      {"jsonBodyBytes", 65536, 256 * mebibyte, [](auto& l, std::int64_t v) { l.request.jsonBody = v; }},
      {"storageBodyBytes", mebibyte, 1024 * mebibyte, [](auto& l, std::int64_t v) { l.request.storageBody = v; }},
      {"reportBodyBytes", mebibyte, 1024 * mebibyte, [](auto& l, std::int64_t v) { l.request.reportStorageBody = v; }},
      {"transcriptionBodyBytes", mebibyte, 1024 * mebibyte,
       [](auto& l, std::int64_t v) { l.request.transcriptionBody = v; }},
      {"connections", 1, 10'000, [](auto& l, std::int64_t v) { l.mostConnections = static_cast<unsigned>(v); }},
      {"connectionsPerAddress", 0, 10'000,
       [](auto& l, std::int64_t v) { l.connectionsPerAddress = static_cast<unsigned>(v); }},
      {"idleSeconds", 5, 3600, [](auto& l, std::int64_t v) { l.idle = std::chrono::seconds(v); }},
      {"headSeconds", 1, 600, [](auto& l, std::int64_t v) { l.head = std::chrono::seconds(v); }},
      {"leastBodyBytesPerSecond", 1, 1024 * mebibyte, [](auto& l, std::int64_t v) { l.leastBodyBytesPerSecond = v; }},
  };
  // Walks the members given, not the table, so a misspelt name is refused and a limit left out
  // keeps its default.
  for (const auto& [name, value] : *member->object()) {
    const auto* limit =
        std::find_if(std::begin(limits), std::end(limits), [&](const auto& l) { return name == l.name; });
    if (limit == std::end(limits)) return std::unexpected("limits has no member " + name);
    if (!value.integer() || *value.integer() < limit->least || *value.integer() > limit->most)
      return std::unexpected("limits." + name + " must be a whole number from " + std::to_string(limit->least) +
                             " to " + std::to_string(limit->most));
    limit->put(out, *value.integer());
  }
  // A total set below the default share of one address lowers that share with it.
  if (!member->member("connectionsPerAddress"))
    out.connectionsPerAddress = std::min(out.connectionsPerAddress, out.mostConnections);
  // Only a share that was given can fail here: connections 50 with connectionsPerAddress 60 is
  // refused, while a share left out has just been lowered to 50 at most. Both are compared after
  // the loop because the members may come in either order.
  if (out.connectionsPerAddress > out.mostConnections)
    return std::unexpected("limits.connectionsPerAddress must not be above limits.connections");
  return {};
}

// "uploadLifetimeSeconds" (a minute to thirty days) and "storageQuotaBytes" (1 or more).
std::expected<void, std::string> serviceConfigUploads(const JSONValue& document, ServiceConfig& config) {
  // 30 * 86,400 is 2,592,000, the number written out in the message below, so the two have to
  // change together.
  constexpr std::int64_t mostLifetime = 30 * 86'400;
  if (const JSONValue* lifetime = document.member("uploadLifetimeSeconds")) {
    if (!lifetime->integer() || *lifetime->integer() < 1 || *lifetime->integer() > mostLifetime)
      return std::unexpected("uploadLifetimeSeconds must be a whole number from 1 to 2592000");
    config.uploadLifetimeSeconds = *lifetime->integer();
  }
  if (const JSONValue* quota = document.member("storageQuotaBytes")) {
    if (!quota->integer() || *quota->integer() < 1)
      return std::unexpected("storageQuotaBytes must be a whole number of 1 or more");
    config.storageQuotaBytes = *quota->integer();
  }
  return {};
}

}  // namespace

// The fallback ends in "/" just as readServiceConfig demands of a given address, so a path can be
// appended to either.
std::string ServiceConfig::clientAddress() const {
  if (address) return *address;
  return "https://" + host + ":" + std::to_string(port) + "/";
}

std::expected<ServiceConfig, std::string> readServiceConfig(const std::string& text) {
  auto document = JSONValue::parse(text);
  if (!document || !document->object()) return std::unexpected("service.json is not a JSON object");
  ServiceConfig config;
  // These two start from the defaults because they are written back at the end whether or not the
  // document names them. The three after them start empty, which later means "not given".
  std::string certificate = config.certificate.string();
  std::string key = config.key.string();
  std::string address;
  std::string database;
  std::string sharedBodies;
  for (auto [name, out] : {std::pair{"host", &config.host}, std::pair{"certificate", &certificate},
                           std::pair{"key", &key}, std::pair{"codes", &config.codes}, std::pair{"address", &address},
                           std::pair{"database", &database}, std::pair{"sharedBodies", &sharedBodies}})
    if (auto read = serviceConfigText(*document, name, *out); !read) return std::unexpected(read.error());
  // Runs on the default host as well, as the loop leaves it in place when the member is absent.
  if (auto read = serviceConfigHost(config.host); !read) return std::unexpected(read.error());
  if (auto read = serviceConfigNames(*document, config.certificateNames); !read) return std::unexpected(read.error());
  if (const JSONValue* port = document->member("port")) {
    if (!port->integer() || *port->integer() < 1 || *port->integer() > 65535)
      return std::unexpected("port must be a whole number from 1 to 65535");
    config.port = static_cast<int>(*port->integer());
  }
  if (!address.empty()) {
    // Clients take storage addresses only by the one https rule: one they would refuse is refused here.
    if (!serviceConfigEndpointAddress(address))
      return std::unexpected("address must begin with https:// and end with /, without a user name");
    config.address = address;
  }
  // Needs `codes`, which the loop above has read: it decides whether the smtp members are required
  // or refused.
  if (auto read = serviceConfigMail(*document, config); !read) return std::unexpected(read.error());
  if (auto read = serviceConfigTranscription(*document, config); !read) return std::unexpected(read.error());
  if (auto read = serviceConfigLimits(*document, config.limits); !read) return std::unexpected(read.error());
  if (auto read = serviceConfigUploads(*document, config); !read) return std::unexpected(read.error());
  if (auto read = serviceConfigStore(database, sharedBodies, config); !read) return std::unexpected(read.error());
  if (auto read = serviceConfigDatabaseWait(*document, config); !read) return std::unexpected(read.error());
  config.certificate = certificate;
  config.key = key;
  return config;
}

std::string defaultServiceConfigText() {
  return "{\n"
         "  \"host\": \"127.0.0.1\",\n"
         "  \"port\": 47390,\n"
         "  \"certificate\": \"certificate.pem\",\n"
         "  \"key\": \"key.pem\",\n"
         "  \"certificateNames\": [\"localhost\", \"127.0.0.1\"],\n"
         "  \"codes\": \"log\",\n"
         "  \"transcriptionSecondsPerMonth\": 72000\n"
         "}\n";
}

}  // namespace tallowmere::service
