#include "core/Service/Wire.hpp"

#include <algorithm>
#include <cstdio>

#include "base/Base64.hpp"
#include "core/Account/LowerIDText.hpp"

namespace tallowmere::Wire {

namespace {

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool wireTextIsUTF8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                                         : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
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
    return std::ranges::all_of(*object, [](const auto& member) {
      return wireTextIsUTF8(member.first) && wireValueIsWritable(member.second);
    });
  return true;
}

// The number written by the ASCII digits of `text`, or none.
std::optional<int> wireDigits(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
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

std::optional<Moment> moment(std::string_view text) {
  using namespace std::chrono;
  // yyyy-MM-ddTHH:mm:ss, then an optional fraction, then "Z" or ±HH:mm.
  if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
    return std::nullopt;
  auto y = wireDigits(text.substr(0, 4)), mo = wireDigits(text.substr(5, 2)), d = wireDigits(text.substr(8, 2));
  auto h = wireDigits(text.substr(11, 2)), mi = wireDigits(text.substr(14, 2)), s = wireDigits(text.substr(17, 2));
  if (!y || !mo || !d || !h || !mi || !s || *h > 23 || *mi > 59 || *s > 59) return std::nullopt;
  const year_month_day date{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
  if (!date.ok()) return std::nullopt;

  std::string_view rest = text.substr(19);
  nanoseconds fraction{0};
  if (rest.starts_with('.')) {
    std::size_t count = 1;
    while (count < rest.size() && rest[count] >= '0' && rest[count] <= '9') ++count;
    if (count == 1 || count > 10) return std::nullopt;  // a point needs 1 to 9 digits
    std::int64_t value = 0;
    for (std::size_t i = 1; i < 10; ++i) value = value * 10 + (i < count ? rest[i] - '0' : 0);
    fraction = nanoseconds{value};
    rest.remove_prefix(count);
  }
  minutes offset{0};
  if (rest == "Z") {
  } else if (rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') && rest[3] == ':') {
    auto oh = wireDigits(rest.substr(1, 2)), om = wireDigits(rest.substr(4, 2));
    if (!oh || !om || *oh > 23 || *om > 59) return std::nullopt;
    offset = minutes{*oh * 60 + *om} * (rest[0] == '-' ? -1 : 1);
  } else {
    return std::nullopt;
  }
  const auto local = sys_days{date} + hours{*h} + minutes{*mi} + seconds{*s} + fraction;
  return time_point_cast<Moment::duration>(local - offset);
}

std::optional<base::Bytes> encode(const marlowgate::JSONObject& body) {
  marlowgate::JSONValue value(body);
  if (!wireValueIsWritable(value)) return std::nullopt;
  auto text = value.print(marlowgate::JSONStyle::compact);
  if (!text) return std::nullopt;
  return base::bytesOf(*text);
}

std::optional<marlowgate::JSONObject> objectOf(base::ByteView body) {
  auto parsed = marlowgate::JSONValue::parse(std::string_view(reinterpret_cast<const char*>(body.data()), body.size()));
  if (!parsed || !parsed->object()) return std::nullopt;
  return std::move(*parsed->object());
}

}  // namespace tallowmere::Wire
