#include "core/Updates/UpdateFeed.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>

#include "base/Base64.hpp"
#include "base/Hex.hpp"
#include "base/HttpsAddress.hpp"
#include "base/Text.hpp"
#include "packages/config/Ed25519.hpp"
#include "packages/formats/JSONValue.hpp"
#include "packages/formats/OutsideTime.hpp"

namespace tallowmere {
namespace {

using marlowgate::JSONValue;

// Several members of an object found in one walk of it: the document keeps an object's members
// sorted by name, and so are `names`, so each member is compared with a name or two. Each found
// member is open to being moved from: the feed's texts are taken out of the parsed document rather
// than copied, since the document is dropped once the feed is read.
template <std::size_t N>
std::array<JSONValue*, N> feedMembers(JSONValue& object, const std::array<std::string_view, N>& names) {
  std::array<JSONValue*, N> found{};
  std::size_t next = 0;
  for (auto& [name, member] : *object.object()) {
    while (next < N && names[next] < name) ++next;
    if (next == N) break;
    if (names[next] == name) found[next++] = &member;
  }
  return found;
}

std::string* feedText(JSONValue* member) { return member ? member->string() : nullptr; }

// An optional text member: absent or null gives none; any other type fails the whole feed.
bool feedOptionalText(JSONValue* member, std::optional<std::string>& into) {
  if (!member || member->isNull()) return true;
  if (!member->string()) return false;
  into = std::move(*member->string());
  return true;
}

constexpr std::array<std::string_view, 3> feedArchiveNames{"length", "sha256", "url"};
static_assert(std::ranges::is_sorted(feedArchiveNames));

bool feedArchive(JSONValue& value, UpdateFeed::Archive& archive) {
  if (!value.object()) return false;
  const auto [length, digest, url] = feedMembers(value, feedArchiveNames);
  auto* address = feedText(url);
  if (!address || !base::isHttpsAddress(*address)) return false;
  if (!length || !length->integer() || *length->integer() <= 0 || *length->integer() > UpdateFeed::largestArchive)
    return false;
  auto* digits = feedText(digest);
  if (!digits || !base::hex::decode(*digits, archive.sha256)) return false;
  archive.url = std::move(*address);
  archive.length = *length->integer();
  return true;
}

constexpr std::array<std::string_view, 6> feedItemNames{"archives", "build", "channel", "date", "notes", "version"};
static_assert(std::ranges::is_sorted(feedItemNames));

// Fills an item made in place in the feed: a feed with one item it cannot read is refused whole.
bool feedItem(JSONValue& value, UpdateFeed::Item& item) {
  if (!value.object()) return false;
  const auto [archives, build, channel, date, notes, version] = feedMembers(value, feedItemNames);
  auto* buildText = feedText(build);
  auto* versionText = feedText(version);
  if (!buildText || !versionText) return false;
  item.build = std::move(*buildText);
  item.version = std::move(*versionText);
  if (!feedOptionalText(channel, item.channel) || !feedOptionalText(date, item.date) ||
      !feedOptionalText(notes, item.notes))
    return false;
  if (archives) {
    if (!archives->object()) return false;
    // The document's members come in the order the item's map keeps: each goes in at its end.
    for (auto& [architecture, each] : *archives->object()) {
      auto& archive = item.archives.emplace_hint(item.archives.end(), architecture, UpdateFeed::Archive{})->second;
      if (!feedArchive(each, archive)) return false;
    }
  }
  return true;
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
  if (base::trimmed(signature, " \t\r\n").empty()) return std::unexpected(Failure::signatureMissing);
  const auto key = marlowgate::ed25519::PublicKey::from(publicKey);
  if (!key) return std::unexpected(Failure::signatureInvalid);
  return read(bytes, signature, *key);
}

std::expected<UpdateFeed, UpdateFeed::Failure> UpdateFeed::read(std::string_view bytes, std::string_view signature,
                                                                const marlowgate::ed25519::PublicKey& publicKey) {
  const auto text = base::trimmed(signature, " \t\r\n");
  if (text.empty()) return std::unexpected(Failure::signatureMissing);
  const auto decoded = base::base64::decode(text);
  if (!decoded || !publicKey.verify(base::viewOf(bytes), *decoded)) return std::unexpected(Failure::signatureInvalid);
  auto document = JSONValue::parse(bytes);
  if (!document) return std::unexpected(Failure::notJSON);
  if (!document->object()) return std::unexpected(Failure::malformed);
  auto* items = feedMembers(*document, std::array<std::string_view, 1>{"items"})[0];
  if (!items || !items->array()) return std::unexpected(Failure::malformed);
  UpdateFeed feed;
  feed.items.reserve(items->array()->size());
  for (auto& value : *items->array())
    if (!feedItem(value, feed.items.emplace_back())) return std::unexpected(Failure::malformed);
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
