/*
 * Converts window places between plain structs and the JSON objects kept in the store. Reading
 * parses the bytes, then demands a number for each member, so a caller gets a whole place or none.
 * Writing sends an absent place down a separate path that removes the key.
 */
#include "core/Settings/WindowSettings.hpp"

namespace tallowmere {

namespace {

using marlowgate::JSONObject;
using marlowgate::JSONValue;

// Merges two failures into one empty result: the member is missing, or it is there but is not a
// number, such as "1" in quotes.
std::optional<double> windowNumberMember(const JSONValue& object, std::string_view key) {
  auto* member = object.member(key);
  return member ? member->number() : std::nullopt;
}

std::optional<StoredPoint> pointOf(const JSONValue& value) {
  auto x = windowNumberMember(value, "x"), y = windowNumberMember(value, "y");
  // One unreadable coordinate discards both, since a zero put in its place would look like a real
  // position.
  if (!x || !y) return std::nullopt;
  return StoredPoint{*x, *y};
}

std::optional<StoredFrame> frameOf(const JSONValue& value) {
  auto x = windowNumberMember(value, "x"), y = windowNumberMember(value, "y");
  auto width = windowNumberMember(value, "width"), height = windowNumberMember(value, "height");
  // The same rule for four members: {"x":1,"y":2,"width":3} has no height and gives no frame.
  if (!x || !y || !width || !height) return std::nullopt;
  return StoredFrame{*x, *y, *width, *height};
}

}  // namespace

std::optional<StoredPoint> WindowSettings::meetingDetailsWindowOrigin() const {
  auto value = values_.json(SettingsKey::meetingDetailsWindowOrigin);
  return value ? pointOf(*value) : std::nullopt;
}

void WindowSettings::setMeetingDetailsWindowOrigin(const std::optional<StoredPoint>& value) {
  // The JSON setter takes a value, not an optional, so removal goes through the bytes setter,
  // which works on the same stored kind.
  if (!value) return values_.setBytes(SettingsKey::meetingDetailsWindowOrigin, std::nullopt);
  values_.setJSON(SettingsKey::meetingDetailsWindowOrigin, JSONObject{{"x", value->x}, {"y", value->y}});
}

std::optional<StoredFrame> WindowSettings::libraryWindowFrame() const {
  auto value = values_.json(SettingsKey::libraryWindowFrame);
  return value ? frameOf(*value) : std::nullopt;
}

void WindowSettings::setLibraryWindowFrame(const std::optional<StoredFrame>& value) {
  if (!value) return values_.setBytes(SettingsKey::libraryWindowFrame, std::nullopt);
  // If one of the four numbers is not finite, the object has no JSON form and the key is removed,
  // so the previous frame does not remain.
  values_.setJSON(SettingsKey::libraryWindowFrame,
                  JSONObject{{"x", value->x}, {"y", value->y}, {"width", value->width}, {"height", value->height}});
}

}  // namespace tallowmere
