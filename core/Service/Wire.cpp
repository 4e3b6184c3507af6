#include "core/Service/Wire.hpp"

#include <algorithm>
#include <cstdio>

#include "base/Base64.hpp"
#include "base/Bytes.hpp"
#include "core/Account/LowerIDText.hpp"
#include "packages/formats/OutsideTime.hpp"

namespace tallowmere::Wire {

namespace {

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool wireTextIsUTF8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    const auto second = length > 1 ? static_cast<unsigned char>(text[i + 1]) : 0;
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) || (lead == 0xF0 && second < 0x90) ||
        (lead == 0xF4 && second > 0x8F))
      return false;
    i += length;
  }
  return true;
}

bool wireValueIsWritable(const marlowgate::JSONValue& value) {
  if (auto* text = value.string()) return wireTextIsUTF8(*text);
  if (auto* array = value.array()) return std::ranges::all_of(*array, wireValueIsWritable);
  if (auto* object = value.object())
    return std::ranges::all_of(
        *object, [](const auto& member) { return wireTextIsUTF8(member.first) && wireValueIsWritable(member.second); });
  return true;
}

}  // namespace

std::string base64url(base::ByteView bytes) {
  return base::base64::encode(bytes, base::base64::Alphabet::urlSafe, base::base64::Padding::without);
}

std::optional<base::Bytes> bytes(std::string_view text) {
  std::string standard(text);
  std::ranges::replace(standard, '-', '+');
  std::ranges::replace(standard, '_', '/');
  standard.append((4 - standard.size() % 4) % 4, '=');
  return base::base64::decode(standard, base::base64::Alphabet::standard);
}

std::string idText(const base::UUID& id) { return lowerIDText(id); }

std::optional<base::UUID> id(std::string_view text) { return base::UUID::fromText(text); }

std::string momentText(Moment moment) {
  using namespace std::chrono;
  const auto inMilliseconds = floor<std::chrono::milliseconds>(moment);
  const auto midnight = floor<days>(inMilliseconds);
  const year_month_day date{midnight};
  const hh_mm_ss time{inMilliseconds - midnight};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
  return text;
}

std::optional<Moment> moment(std::string_view text) { return marlowgate::OutsideTime::fromText(text); }

std::optional<base::Bytes> encode(const marlowgate::JSONObject& body) {
  marlowgate::JSONValue value(body);
  if (!wireValueIsWritable(value)) return std::nullopt;
  auto text = value.print(marlowgate::JSONStyle::compact);
  if (!text) return std::nullopt;
  return base::bytesOf(*text);
}

std::optional<marlowgate::JSONObject> objectOf(base::ByteView body) {
  auto parsed = marlowgate::JSONValue::parse(base::textViewOf(body));
  if (!parsed || !parsed->object()) return std::nullopt;
  return std::move(*parsed->object());
}

}  // namespace tallowmere::Wire
