#include "core/Updates/UpdateFeed.hpp"

#include <charconv>
#include <chrono>
#include <cstdio>

#include "base/Base64.hpp"
#include "base/Hex.hpp"
#include "core/Service/HttpsAddress.hpp"
#include "packages/config/Ed25519.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/formats/OutsideTime.hpp"

namespace tallowmere {
namespace {

using marlowgate::JSONValue;

base::ByteView feedBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string_view feedTrimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A member of a JSON object, open to being moved from: the feed's texts are taken out of the parsed
// document rather than copied, since the document is dropped once the feed is read.
JSONValue* feedMember(JSONValue& object, std::string_view key) {
  auto* members = object.object();
  if (!members) return nullptr;
  const auto found = members->find(key);
  return found == members->end() ? nullptr : &found->second;
}

std::string* feedText(JSONValue& object, std::string_view key) {
  auto* member = feedMember(object, key);
  return member ? member->string() : nullptr;
}

// An optional text member: absent or null gives none; any other type fails the whole feed.
bool feedOptionalText(JSONValue& object, std::string_view key, std::optional<std::string>& into) {
  auto* member = feedMember(object, key);
  if (!member || member->isNull()) return true;
  if (!member->string()) return false;
  into = std::move(*member->string());
  return true;
}

std::optional<UpdateFeed::Archive> feedArchive(JSONValue& value) {
  if (!value.object()) return std::nullopt;
  auto* url = feedText(value, "url");
  const auto* length = feedMember(value, "length");
  const auto* digest = feedText(value, "sha256");
  if (!url || !isHttpsAddress(*url)) return std::nullopt;
  if (!length || !length->integer() || *length->integer() <= 0 || *length->integer() > UpdateFeed::largestArchive)
    return std::nullopt;
  if (!digest || digest->size() != 64) return std::nullopt;
  auto bytes = base::hex::decode(*digest);
  if (!bytes || bytes->size() != 32) return std::nullopt;
  return UpdateFeed::Archive{std::move(*url), *length->integer(), std::move(*bytes)};
}

std::optional<UpdateFeed::Item> feedItem(JSONValue& value) {
  if (!value.object()) return std::nullopt;
  UpdateFeed::Item item;
  auto* build = feedText(value, "build");
  auto* version = feedText(value, "version");
  if (!build || !version) return std::nullopt;
  item.build = std::move(*build);
  item.version = std::move(*version);
  if (!feedOptionalText(value, "channel", item.channel) || !feedOptionalText(value, "date", item.date) ||
      !feedOptionalText(value, "notes", item.notes))
    return std::nullopt;
  if (auto* archives = feedMember(value, "archives")) {
    if (!archives->object()) return std::nullopt;
    for (auto& [architecture, each] : *archives->object()) {
      auto archive = feedArchive(each);
      if (!archive) return std::nullopt;
      item.archives.emplace(architecture, std::move(*archive));
    }
  }
  return item;
}

// The calendar day in UTC of a feed date: a full moment with its offset, or a day as written.
std::string feedDay(const std::optional<std::string>& date) {
  if (!date) return {};
  if (const auto moment = marlowgate::OutsideTime::fromText(*date)) {
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(*moment)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(day.year()), unsigned(day.month()), unsigned(day.day()));
    return text;
  }
  if (marlowgate::OutsideTime::fromDay(*date)) return *date;
  return {};
}

}  // namespace

std::expected<UpdateFeed, UpdateFeed::Failure> UpdateFeed::read(std::string_view bytes, std::string_view signature,
                                                                 base::ByteView publicKey) {
  const auto text = feedTrimmed(signature);
  if (text.empty()) return std::unexpected(Failure::signatureMissing);
  const auto decoded = base::base64::decode(text);
  if (!decoded || !marlowgate::ed25519::verify(publicKey, feedBytes(bytes), *decoded))
    return std::unexpected(Failure::signatureInvalid);
  auto document = JSONValue::parse(bytes);
  if (!document) return std::unexpected(Failure::notJSON);
  auto* items = feedMember(*document, "items");
  if (!items || !items->array()) return std::unexpected(Failure::malformed);
  UpdateFeed feed;
  feed.items.reserve(items->array()->size());
  for (auto& value : *items->array()) {
    auto item = feedItem(value);
    if (!item) return std::unexpected(Failure::malformed);
    feed.items.push_back(std::move(*item));
  }
  return feed;
}

std::optional<UpdateFeed::Item> UpdateFeed::newestOffered(std::int64_t runningBuild,
                                                          const std::set<std::string>& allowedChannels,
                                                          std::string_view architecture) const {
  std::optional<Item> newest;
  std::int64_t newestBuild = runningBuild;
  for (const auto& item : items) {
    const auto number = buildNumber(item.build);
    if (!number || *number <= newestBuild) continue;
    if (item.channel && *item.channel != "release" && !allowedChannels.contains(*item.channel)) continue;
    if (!item.archives.contains(std::string(architecture))) continue;
    newest = item;
    newestBuild = *number;
  }
  return newest;
}

std::optional<std::int64_t> UpdateFeed::buildNumber(std::string_view text) {
  std::int64_t value = 0;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) ++begin;
  if (begin == end || *begin < '0' || *begin > '9') return std::nullopt;  // one sign at most
  if (text.front() == '-') --begin;
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

UpdateAvailable UpdateFeed::available(const Item& item) {
  return {buildNumber(item.build).value_or(0), item.version, item.notes.value_or("")};
}

ReleaseNotes::Build UpdateFeed::notes(const Item& item) {
  return {buildNumber(item.build).value_or(0), item.version, feedDay(item.date), item.channel.value_or("release"),
          item.notes.value_or("")};
}

}  // namespace tallowmere
