#pragma once

#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tallowmere::L10n {

// Why a catalogue file could not be used.
struct CatalogueFailure {
  std::string reason;  // "not found", "not JSON", "entry is not a text: library.records"
  bool operator==(const CatalogueFailure&) const = default;
};

// The words of one language: a JSON object from dotted key to its words. Words with placeholders
// use the message syntax of ICU ("{name}", "{count, plural, one {# record} other {# records}}").
class Catalogue {
 public:
  Catalogue() = default;
  explicit Catalogue(std::map<std::string, std::string, std::less<>> entries) : entries_(std::move(entries)) {}

  [[nodiscard]] static std::expected<Catalogue, CatalogueFailure> parse(std::string_view json);
  [[nodiscard]] static std::expected<Catalogue, CatalogueFailure> read(const std::filesystem::path& file);

  // The words of `key`, or nothing when this language has none.
  std::optional<std::string_view> find(std::string_view key) const;
  const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }

 private:
  std::map<std::string, std::string, std::less<>> entries_;
};

}  // namespace tallowmere::L10n
