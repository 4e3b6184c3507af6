#include "core/Formats/FileHead.hpp"

#include <algorithm>
#include <string_view>

#include "core/Service/WireReader.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere {

namespace {

const std::string* fileHeadText(const marlowgate::JSONObject& object, std::string_view key) {
  auto found = object.find(key);
  return found == object.end() ? nullptr : found->second.string();
}

std::optional<ImageHead> fileHeadImage(const marlowgate::JSONObject& entry) {
  auto* idText = fileHeadText(entry, "id");
  auto id = idText ? base::UUID::fromText(*idText) : std::nullopt;
  if (!id) return std::nullopt;
  auto* fileName = fileHeadText(entry, "fileName");
  if (!fileName || fileName->find('/') != std::string::npos) return std::nullopt;
  auto* createdAt = fileHeadText(entry, "createdAt");
  if (!createdAt) return std::nullopt;
  return ImageHead{*id, *fileName, *createdAt};
}

// Only an array of objects lists images; one element of another type empties the whole list.
std::vector<ImageHead> fileHeadImages(const marlowgate::JSONObject& top) {
  auto found = top.find("images");
  if (found == top.end() || !found->second.array()) return {};
  const auto& entries = *found->second.array();
  if (!std::ranges::all_of(entries, [](const auto& entry) { return entry.object() != nullptr; })) return {};
  std::vector<ImageHead> images;
  for (const auto& entry : entries)
    if (auto image = fileHeadImage(*entry.object())) images.push_back(std::move(*image));
  return images;
}

bool fileHeadCompleted(const marlowgate::JSONObject& top) {
  auto run = top.find("run");
  return run != top.end() && run->second.object() && fileHeadText(*run->second.object(), "completedAt");
}

}  // namespace

std::optional<FileHead> FileHead::parse(base::ByteView bytes) {
  auto parsed =
      marlowgate::JSONValue::parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  if (!parsed || !parsed->object()) return std::nullopt;
  const auto& top = *parsed->object();
  auto* kind = fileHeadText(top, "kind");
  auto version = top.find("formatVersion");
  auto formatVersion = version == top.end() ? std::nullopt : Wire::integerOf(version->second);
  auto* updatedAt = fileHeadText(top, "updatedAt");
  if (!kind || !formatVersion || !updatedAt) return std::nullopt;
  FileHead head;
  head.data.assign(bytes.begin(), bytes.end());
  head.kind = *kind;
  head.formatVersion = *formatVersion;
  auto* createdAt = fileHeadText(top, "createdAt");
  head.createdAt = createdAt ? *createdAt : *updatedAt;
  head.updatedAt = *updatedAt;
  head.images = fileHeadImages(top);
  head.completed = fileHeadCompleted(top);
  if (auto* state = fileHeadText(top, "state")) head.recordState = *state;
  return head;
}

}  // namespace tallowmere
