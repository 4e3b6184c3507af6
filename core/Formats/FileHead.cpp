/*
 * Picks a record document's head out of its JSON without decoding the rest into typed details.
 * `readLocal` reads the file once and hands the bytes to `parse`, which gives nothing when a
 * required field is missing or mistyped, while the optional fields fall back to defaults. The
 * helpers report a bad value as null or nothing, and `parse` decides what that means for the
 * document.
 */
#include "core/Formats/FileHead.hpp"

#include <cmath>
#include <string_view>

#include "base/Bytes.hpp"
#include "base/Files.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere {

namespace {

// The result points into `object`, so it must not outlive the parsed value; `parse` copies each
// text it keeps.
const std::string* headText(const marlowgate::JSONValue& object, std::string_view key) {
  const auto* value = object.member(key);
  return value ? value->string() : nullptr;
}

// A whole number that fits 64 bits: 3 and 3.0 do, 3.5 and "3" do not.
std::optional<std::int64_t> headWholeNumber(const marlowgate::JSONValue* value) {
  if (!value) return std::nullopt;
  if (const auto* whole = value->integer()) return *whole;
  if (const auto* floating = value->floating()) {
    // The range is tested before the cast because converting a double that does not fit is
    // undefined. The lower bound is included, since -2^63 itself fits.
    const double number = *floating;
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (std::isfinite(number) && std::trunc(number) == number && number >= -9223372036854775808.0 &&
        number < 9223372036854775808.0)
      return static_cast<std::int64_t>(number);
  }
  return std::nullopt;
}

std::optional<FileHead::ImageHead> headImage(const marlowgate::JSONValue& entry) {
  const auto* idText = headText(entry, "id");
  if (!idText) return std::nullopt;
  auto id = base::UUID::fromText(*idText);
  if (!id) return std::nullopt;
  const auto* fileName = headText(entry, "fileName");
  if (!fileName || fileName->find('/') != std::string::npos) return std::nullopt;
  const auto* createdAt = headText(entry, "createdAt");
  if (!createdAt) return std::nullopt;
  return FileHead::ImageHead{*id, *fileName, *createdAt};
}

std::vector<FileHead::ImageHead> headImages(const marlowgate::JSONValue* value) {
  std::vector<FileHead::ImageHead> images;
  const auto* entries = value ? value->array() : nullptr;
  if (!entries) return images;
  // One entry that is not an object makes the whole list unusable.
  for (const auto& entry : *entries)
    if (!entry.object()) return images;
  // An object without a usable id, file name or creation time is dropped alone: of three entries
  // with one bad id, two remain.
  for (const auto& entry : *entries)
    if (auto image = headImage(entry)) images.push_back(std::move(*image));
  return images;
}

}  // namespace

std::optional<FileHead> FileHead::parse(base::ByteView data) {
  auto parsed = marlowgate::JSONValue::parse(base::textViewOf(data));
  if (!parsed || !parsed->object()) return std::nullopt;
  const auto& top = *parsed;
  const auto* kind = headText(top, "kind");
  auto formatVersion = headWholeNumber(top.member("formatVersion"));
  const auto* updatedAt = headText(top, "updatedAt");
  if (!kind || !formatVersion || !updatedAt) return std::nullopt;

  FileHead head;
  head.data.assign(data.begin(), data.end());
  head.kind = *kind;
  head.formatVersion = *formatVersion;
  head.updatedAt = *updatedAt;
  const auto* createdAt = headText(top, "createdAt");
  head.createdAt = createdAt ? *createdAt : *updatedAt;
  head.images = headImages(top.member("images"));
  const auto* run = top.member("run");
  head.completed = run && run->object() && headText(*run, "completedAt") != nullptr;
  if (const auto* state = headText(top, "state")) head.recordState = *state;
  return head;
}

FileHead::Local FileHead::readLocal(const std::filesystem::path& file) {
  auto bytes = base::files::readFile(file);
  if (!bytes) {
    // A missing file is told apart from a failed read, so that a caller need not take a read error
    // for a deletion.
    if (bytes.error().isNotFound()) return Absent{};
    return Unreadable{};
  }
  if (auto head = parse(*bytes)) return std::move(*head);
  // `parse` only views the bytes and copies them on success, so here they are still whole and can
  // be moved out.
  return NotTheApps{std::move(*bytes)};
}

}  // namespace tallowmere
