/*
 * Stores the recording choices that need conversion: the length limit, the screen quality and the
 * list of folders. The folder list is one JSON array of objects with a role and a base64 bookmark,
 * replaced whole on each write. Reads fall back to a default or an empty list, while the setters
 * store what they are given without checking it.
 */
#include "core/Settings/RecordingSettings.hpp"

#include "base/Base64.hpp"
#include "core/Settings/MaximumLength.hpp"

namespace tallowmere {

namespace {

using marlowgate::JSONArray;
using marlowgate::JSONObject;
using marlowgate::JSONValue;

// Decodes one array element. Both members must be strings, the role must be a known text and the
// bookmark valid base64; otherwise the element gives nullopt and the caller skips it.
std::optional<RecordingFolderBookmark> folderOf(const JSONValue& value) {
  auto* role = value.member("role");
  auto* bookmark = value.member("bookmark");
  if (!role || !bookmark || !role->string() || !bookmark->string()) return std::nullopt;
  auto parsedRole = base::fromText<RecordingFolderBookmark::Role>(*role->string());
  auto bytes = base::base64::decode(*bookmark->string());
  if (!parsedRole || !bytes) return std::nullopt;
  return RecordingFolderBookmark{*parsedRole, std::move(*bytes)};
}

}  // namespace

std::int64_t RecordingSettings::maximumRecordingHours() const {
  // The choice is checked on reading: a stored 5 is not on offer and comes back as 4, while 6
  // comes back as 6.
  return MaximumLength::hours(values_.number(SettingsKey::maximumRecordingHours));
}

void RecordingSettings::setMaximumRecordingHours(std::int64_t value) {
  values_.setNumber(SettingsKey::maximumRecordingHours, value);
}

ScreenQuality RecordingSettings::screenQuality() const {
  auto stored = values_.text(SettingsKey::screenQuality);
  auto quality = stored ? screenQualityFromText(*stored) : std::nullopt;
  // Both an absent text and one that names no quality end here as smallest.
  return quality.value_or(ScreenQuality::smallest);
}

void RecordingSettings::setScreenQuality(ScreenQuality value) {
  values_.setText(SettingsKey::screenQuality, std::string(toText(value)));
}

// An element that cannot be read is left out rather than the whole list being read as empty:
// otherwise the next change of the list would write over every good folder with nothing.
std::vector<RecordingFolderBookmark> RecordingSettings::recordingFolders() const {
  std::vector<RecordingFolderBookmark> folders;
  auto value = values_.json(SettingsKey::recordingFolders);
  // A value that is missing, is not JSON or is not an array gives the empty list.
  if (!value || !value->array()) return folders;
  for (const auto& element : *value->array())
    if (auto folder = folderOf(element)) folders.push_back(std::move(*folder));
  return folders;
}

void RecordingSettings::setRecordingFolders(const std::vector<RecordingFolderBookmark>& value) {
  // Removes the key instead of storing an empty array; both would read back as an empty list.
  if (value.empty()) return values_.setBytes(SettingsKey::recordingFolders, std::nullopt);
  JSONArray array;
  for (const auto& folder : value)
    array.push_back(JSONObject{{"role", std::string(base::toText(folder.role))},
                               {"bookmark", base::base64::encode(folder.bookmark)}});
  values_.setJSON(SettingsKey::recordingFolders, JSONValue(std::move(array)));
}

}  // namespace tallowmere
