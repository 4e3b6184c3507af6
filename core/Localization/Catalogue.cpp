/*
 * Turns a flat JSON object into a lookup from key to words. read loads a file and passes its text
 * to parse, which gives up at the first value that is not a string, so no half-filled catalogue
 * comes back.
 */
#include "core/Localization/Catalogue.hpp"

#include "base/Files.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere::L10n {

std::expected<Catalogue, CatalogueFailure> Catalogue::parse(std::string_view json) {
  auto value = marlowgate::JSONValue::parse(json);
  if (!value) return std::unexpected(CatalogueFailure{"not JSON"});
  const auto* object = value->object();
  if (!object) return std::unexpected(CatalogueFailure{"not a JSON object"});
  std::map<std::string, std::string, std::less<>> entries;
  for (const auto& [key, words] : *object) {
    const auto* text = words.string();
    if (!text) return std::unexpected(CatalogueFailure{"entry is not a text: " + key});
    entries.emplace(key, *text);
  }
  return Catalogue(std::move(entries));
}

std::expected<Catalogue, CatalogueFailure> Catalogue::read(const std::filesystem::path& file) {
  auto text = base::files::readText(file);
  // A missing file gets a fixed reason, which callers can tell from other read errors.
  if (!text) return std::unexpected(CatalogueFailure{text.error().isNotFound() ? "not found" : text.error().message()});
  return parse(*text);
}

std::optional<std::string_view> Catalogue::find(std::string_view key) const {
  auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  // The view points into entries_ and must not outlive this catalogue.
  return std::string_view(found->second);
}

}  // namespace tallowmere::L10n
