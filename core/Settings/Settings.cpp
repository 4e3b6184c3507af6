#include "core/Settings/Settings.hpp"

#include <cmath>

#include "base/Base64.hpp"
#include "core/Settings/MaximumLength.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere {

namespace {

using marlowgate::JSONArray;
using marlowgate::JSONObject;
using marlowgate::JSONValue;

std::string_view keyText(SettingsKey key) { return base::toText(key); }

std::optional<JSONValue> parsed(const std::optional<base::Bytes>& bytes) {
  if (!bytes) return std::nullopt;
  auto value = JSONValue::parse(base::textOf(*bytes));
  if (!value) return std::nullopt;
  return std::move(*value);
}

std::optional<double> numberMember(const JSONValue& object, std::string_view key) {
  auto* member = object.member(key);
  return member ? member->number() : std::nullopt;
}

std::optional<StoredPoint> pointOf(const JSONValue& value) {
  auto x = numberMember(value, "x"), y = numberMember(value, "y");
  if (!x || !y) return std::nullopt;
  return StoredPoint{*x, *y};
}

std::optional<StoredFrame> frameOf(const JSONValue& value) {
  auto x = numberMember(value, "x"), y = numberMember(value, "y");
  auto width = numberMember(value, "width"), height = numberMember(value, "height");
  if (!x || !y || !width || !height) return std::nullopt;
  return StoredFrame{*x, *y, *width, *height};
}

std::optional<RecordingFolderBookmark> folderOf(const JSONValue& value) {
  auto* role = value.member("role");
  auto* bookmark = value.member("bookmark");
  if (!role || !bookmark || !role->string() || !bookmark->string()) return std::nullopt;
  auto parsedRole = base::fromText<RecordingFolderBookmark::Role>(*role->string());
  auto bytes = base::base64::decode(*bookmark->string());
  if (!parsedRole || !bytes) return std::nullopt;
  return RecordingFolderBookmark{*parsedRole, std::move(*bytes)};
}

// Compact JSON bytes, or none when the value has no JSON form (a number that is not finite).
std::optional<base::Bytes> encoded(const JSONValue& value) {
  auto text = value.print(marlowgate::JSONStyle::compact);
  if (!text) return std::nullopt;
  return base::bytesOf(*text);
}

template <typename E>
std::optional<E> caseOf(const std::optional<std::string>& text) {
  return text ? base::fromText<E>(*text) : std::nullopt;
}

}  // namespace

Settings::Settings(std::shared_ptr<KeyValueStore> store) : store_(std::move(store)) {
  auto key = keyText(SettingsKey::settingsVersion);
  auto stored = store_->integer(key);
  if (!stored) {
    store_->setInteger(currentVersion, key);
  } else if (*stored > 4) {
    newerBuild_ = *stored > currentVersion;
    if (*stored < currentVersion) store_->setInteger(currentVersion, key);
  } else {
    markdownCopyMigration_ = store_->data(keyText(SettingsKey::transcriptsFolderBookmark)).has_value() &&
                             !store_->boolean(keyText(SettingsKey::markdownCopyOn)).has_value();
    store_->setInteger(currentVersion, key);
  }
}

std::int64_t Settings::version() const {
  return store_->integer(keyText(SettingsKey::settingsVersion)).value_or(currentVersion);
}

void Settings::eraseAll(KeyValueStore& store) {
  for (auto key : base::allCases<SettingsKey>()) store.remove(keyText(key));
}

bool Settings::flag(SettingsKey key, bool fallback) const { return store_->boolean(keyText(key)).value_or(fallback); }
void Settings::setFlag(SettingsKey key, bool value) { store_->setBoolean(value, keyText(key)); }

std::optional<std::string> Settings::text(SettingsKey key) const { return store_->string(keyText(key)); }
void Settings::setText(SettingsKey key, const std::optional<std::string>& value) {
  if (value)
    store_->setString(*value, keyText(key));
  else
    store_->remove(keyText(key));
}

std::optional<std::int64_t> Settings::number(SettingsKey key) const { return store_->integer(keyText(key)); }
void Settings::setNumber(SettingsKey key, std::optional<std::int64_t> value) {
  if (value)
    store_->setInteger(*value, keyText(key));
  else
    store_->remove(keyText(key));
}

std::int64_t Settings::count(SettingsKey key) const {
  auto stored = number(key);
  return stored && *stored >= 1 ? *stored : 0;
}
void Settings::setCount(SettingsKey key, std::int64_t value) {
  store_->setInteger(value >= 1 ? value : 0, keyText(key));
}

std::optional<marlowgate::Timestamp> Settings::moment(SettingsKey key) const {
  auto stored = text(key);
  return stored ? marlowgate::Timestamp::fromText(*stored) : std::nullopt;
}
void Settings::setMoment(SettingsKey key, const std::optional<marlowgate::Timestamp>& value) {
  setText(key, value ? std::optional(value->text()) : std::nullopt);
}

std::optional<base::Bytes> Settings::bytes(SettingsKey key) const { return store_->data(keyText(key)); }
void Settings::setBytes(SettingsKey key, const std::optional<base::Bytes>& value) {
  if (value)
    store_->setData(*value, keyText(key));
  else
    store_->remove(keyText(key));
}

std::optional<TranscriptionEngine> Settings::engine() const {
  return caseOf<TranscriptionEngine>(text(SettingsKey::engine));
}
void Settings::setEngine(std::optional<TranscriptionEngine> value) {
  setText(SettingsKey::engine, value ? std::optional(std::string(base::toText(*value))) : std::nullopt);
}

std::string Settings::userName() const { return text(SettingsKey::userName).value_or(""); }
void Settings::setUserName(const std::string& value) { setText(SettingsKey::userName, value); }

OpenAIKeyState Settings::openAIKeyState() const {
  return caseOf<OpenAIKeyState>(text(SettingsKey::openAIKeyState)).value_or(OpenAIKeyState::none);
}
void Settings::setOpenAIKeyState(OpenAIKeyState value) {
  setText(SettingsKey::openAIKeyState, std::string(base::toText(value)));
}

std::optional<base::Bytes> Settings::transcriptsFolderBookmark() const {
  return bytes(SettingsKey::transcriptsFolderBookmark);
}
void Settings::setTranscriptsFolderBookmark(const std::optional<base::Bytes>& value) {
  setBytes(SettingsKey::transcriptsFolderBookmark, value);
}

// An element that cannot be read is left out rather than the whole list being read as empty:
// otherwise the next change of the list would write over every good folder with nothing.
std::vector<RecordingFolderBookmark> Settings::recordingFolders() const {
  std::vector<RecordingFolderBookmark> folders;
  auto value = parsed(bytes(SettingsKey::recordingFolders));
  if (!value || !value->array()) return folders;
  for (const auto& element : *value->array())
    if (auto folder = folderOf(element)) folders.push_back(std::move(*folder));
  return folders;
}
void Settings::setRecordingFolders(const std::vector<RecordingFolderBookmark>& value) {
  if (value.empty()) return setBytes(SettingsKey::recordingFolders, std::nullopt);
  JSONArray array;
  for (const auto& folder : value)
    array.push_back(JSONObject{{"role", std::string(base::toText(folder.role))},
                               {"bookmark", base::base64::encode(folder.bookmark)}});
  setBytes(SettingsKey::recordingFolders, encoded(JSONValue(std::move(array))));
}

std::optional<StoredPoint> Settings::meetingDetailsWindowOrigin() const {
  auto value = parsed(bytes(SettingsKey::meetingDetailsWindowOrigin));
  return value ? pointOf(*value) : std::nullopt;
}
void Settings::setMeetingDetailsWindowOrigin(const std::optional<StoredPoint>& value) {
  if (!value) return setBytes(SettingsKey::meetingDetailsWindowOrigin, std::nullopt);
  setBytes(SettingsKey::meetingDetailsWindowOrigin, encoded(JSONObject{{"x", value->x}, {"y", value->y}}));
}

std::int64_t Settings::maximumRecordingHours() const {
  return MaximumLength::hours(number(SettingsKey::maximumRecordingHours));
}
void Settings::setMaximumRecordingHours(std::int64_t value) { setNumber(SettingsKey::maximumRecordingHours, value); }

std::optional<StoredFrame> Settings::libraryWindowFrame() const {
  auto value = parsed(bytes(SettingsKey::libraryWindowFrame));
  return value ? frameOf(*value) : std::nullopt;
}
void Settings::setLibraryWindowFrame(const std::optional<StoredFrame>& value) {
  if (!value) return setBytes(SettingsKey::libraryWindowFrame, std::nullopt);
  setBytes(SettingsKey::libraryWindowFrame,
           encoded(JSONObject{{"x", value->x}, {"y", value->y}, {"width", value->width}, {"height", value->height}}));
}

FactsPaneView Settings::factsPaneView() const {
  return caseOf<FactsPaneView>(text(SettingsKey::factsPaneView)).value_or(FactsPaneView::record);
}
void Settings::setFactsPaneView(FactsPaneView value) {
  setText(SettingsKey::factsPaneView, std::string(base::toText(value)));
}

ExportFormat Settings::exportFormat() const {
  return text(SettingsKey::exportFormat) == "pdf" ? ExportFormat::pdf : ExportFormat::markdown;
}
void Settings::setExportFormat(ExportFormat value) {
  setText(SettingsKey::exportFormat, std::string(base::toText(value)));
}

std::optional<double> Settings::videoPaneHeight() const {
  auto stored = number(SettingsKey::videoPaneHeight);
  if (!stored) return std::nullopt;
  return static_cast<double>(*stored) / 10000.0;
}
void Settings::setVideoPaneHeight(std::optional<double> value) {
  // NaN has no stored form: it removes the key like an absent value.
  if (!value || std::isnan(*value)) return setNumber(SettingsKey::videoPaneHeight, std::nullopt);
  double fraction = std::min(*value, 1.0);
  auto tenThousandths = fraction <= 0 ? 0 : static_cast<std::int64_t>(std::round(fraction * 10000.0));
  setNumber(SettingsKey::videoPaneHeight, tenThousandths);
}

ScreenQuality Settings::screenQuality() const {
  auto stored = text(SettingsKey::screenQuality);
  auto quality = stored ? screenQualityFromText(*stored) : std::nullopt;
  return quality.value_or(ScreenQuality::smallest);
}
void Settings::setScreenQuality(ScreenQuality value) {
  setText(SettingsKey::screenQuality, std::string(toText(value)));
}

RecordingsSyncAnswer Settings::recordingsSyncAnswer() const {
  return caseOf<RecordingsSyncAnswer>(text(SettingsKey::recordingsSyncAnswer)).value_or(RecordingsSyncAnswer::notAsked);
}
void Settings::setRecordingsSyncAnswer(RecordingsSyncAnswer value) {
  setText(SettingsKey::recordingsSyncAnswer, std::string(base::toText(value)));
}

UpdateChannel Settings::updateChannel() const {
  return text(SettingsKey::updateChannel) == "beta" ? UpdateChannel::beta : UpdateChannel::release;
}
void Settings::setUpdateChannel(UpdateChannel value) {
  setText(SettingsKey::updateChannel, std::string(base::toText(value)));
}

std::optional<TranscriptionTransportChoice> Settings::transcriptionTransport() const {
  return caseOf<TranscriptionTransportChoice>(text(SettingsKey::transcriptionTransport));
}
void Settings::setTranscriptionTransport(std::optional<TranscriptionTransportChoice> value) {
  setText(SettingsKey::transcriptionTransport, value ? std::optional(std::string(base::toText(*value))) : std::nullopt);
}

}  // namespace tallowmere
