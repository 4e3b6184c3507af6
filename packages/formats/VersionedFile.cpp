/*
 * Checks, upgrades, prints and stores single-object JSON documents for the templates in the
 * header, which bring the typed record and the kind's name, version and steps. On the way in,
 * `readBytes` feeds `open`, which works in memory and leaves the file alone. On the way out,
 * `finish` makes the bytes and `store` puts them on disk, going through `rewrite` when an older
 * version lies there. The copy that `rewrite` leaves beside the file stays until a read finds the
 * current version and calls `removeKeptCopies`.
 */
#include "packages/formats/VersionedFile.hpp"

#include "base/Files.hpp"

namespace marlowgate::VersionedFile {

namespace files = base::files;

// `stem` drops just the last extension, so "a.b.json" at version 7 gives "a.b.v7.json".
// `removeKeptCopies` builds the same prefix and suffix itself, so the two must change together.
Path keptCopyURL(const Path& location, std::int64_t version) {
  return location.parent_path() / (location.stem().string() + ".v" + std::to_string(version) + ".json");
}

namespace detail {

namespace {

// Replaces an older document: keeps its bytes first, then checks that the new file reads back.
std::expected<void, FormatFailure> rewrite(const std::string& olderBytes, std::int64_t olderVersion,
                                           const std::string& newBytes, const Path& location,
                                           const std::function<bool(std::string_view)>& readsBack) {
  Path kept = keptCopyURL(location, olderVersion);
  // A kept copy of that version is never overwritten: the first one is the original.
  if (!files::exists(kept) && !files::writeAtomically(kept, std::string_view(olderBytes)))
    return std::unexpected(FormatFailure::couldNotWrite);
  // The kept copy has to exist by now, because this write takes the older bytes away from
  // `location`.
  if (!files::writeAtomically(location, std::string_view(newBytes)))
    return std::unexpected(FormatFailure::couldNotWrite);
  // Decodes what is really on disk, not `newBytes`. If that fails, the older bytes go back and the
  // kept copy stays.
  auto written = files::readText(location);
  if (!written || !readsBack(*written)) {
    (void)files::writeAtomically(location, std::string_view(olderBytes));
    return std::unexpected(FormatFailure::upgradeFailed);
  }
  return {};
}

bool isASCIIDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::expected<OpenedDocument, FormatReadError> open(std::string_view bytes, const std::string& name,
                                                    std::int64_t currentVersion,
                                                    const std::vector<UpgradeStep>& steps) {
  auto document = JSONValue::parse(bytes);
  if (!document) return std::unexpected(FormatReadError{FormatFailure::notJSON, std::nullopt});
  auto envelope = FormatEnvelope::fromDocument(*document);
  if (!envelope) return std::unexpected(FormatReadError{envelope.error(), std::nullopt});
  // The kind is compared before the version, so a foreign file with a high version number is
  // reported as the wrong type, not as newer.
  if (envelope->kind != name) return std::unexpected(FormatReadError{FormatFailure::wrongType, *envelope});
  std::int64_t found = envelope->formatVersion;
  if (found > currentVersion) return std::unexpected(FormatReadError{FormatFailure::newerVersion, *envelope});

  if (found < currentVersion) {
    JSONObject& object = *document->object();
    for (const auto& step : steps) {
      // Steps run in list order, so the list must ascend by `from`. With version 2 found and steps
      // from 1, 2 and 3, the first is passed over and the other two run.
      if (step.from < found) continue;
      if (!step.apply(object)) return std::unexpected(FormatReadError{FormatFailure::upgradeFailed, *envelope});
    }
    // `envelope` was taken before the steps ran, so it still tells the version found in the file.
    object.insert_or_assign("formatVersion", JSONValue(currentVersion));
    // A step may have left something unprintable (a NaN): the upgraded document must be writable.
    if (!document->print(JSONStyle::pretty))
      return std::unexpected(FormatReadError{FormatFailure::upgradeFailed, *envelope});
  }
  return OpenedDocument{std::move(*document), std::move(*envelope)};
}

std::expected<std::string, FormatFailure> finish(std::expected<JSONValue, FieldError> record, const std::string& name,
                                                 std::int64_t currentVersion, const base::UUID& userID) {
  if (!record || !record->object()) return std::unexpected(FormatFailure::couldNotWrite);
  JSONObject& object = *record->object();
  // Written after the record's own members, so these three always hold the envelope's values.
  object.insert_or_assign("formatVersion", JSONValue(currentVersion));
  object.insert_or_assign("kind", JSONValue(name));
  object.insert_or_assign("userID", JSONValue(userID.text()));
  auto text = record->print(JSONStyle::pretty);
  if (!text) return std::unexpected(FormatFailure::couldNotWrite);
  text->push_back('\n');
  return std::move(*text);
}

std::expected<void, FormatFailure> store(const std::string& bytes, const Path& location, std::int64_t currentVersion,
                                         const std::function<bool(std::string_view)>& readsBack) {
  // A file that cannot be read or has no envelope has no version to protect, so it falls through
  // to the plain write, as does one of the current version.
  if (auto existing = files::readText(location)) {
    if (auto envelope = FormatEnvelope::read(*existing)) {
      if (envelope->formatVersion > currentVersion) return std::unexpected(FormatFailure::newerVersion);
      if (envelope->formatVersion < currentVersion)
        return rewrite(*existing, envelope->formatVersion, bytes, location, readsBack);
    }
  }
  if (!files::writeAtomically(location, std::string_view(bytes))) return std::unexpected(FormatFailure::couldNotWrite);
  return {};
}

void removeKeptCopies(const Path& location) {
  std::string prefix = location.stem().string() + ".v";
  constexpr std::string_view suffix = ".json";
  auto names = files::listFolder(location.parent_path());
  if (!names) return;
  for (const auto& name : *names) {
    // The length check demands at least one character between prefix and suffix and keeps the
    // subtraction below from wrapping. For "details", the fixed parts take 9 + 5 = 14 characters
    // and "details.v7.json" has 15.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) continue;
    // Only ASCII digits count: the kept copies this program makes have nothing else there.
    if (!isASCIIDigits(std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - suffix.size())))
      continue;
    Path kept = location.parent_path() / name;
    // Never a folder that happens to carry such a name.
    std::error_code error;
    // `symlink_status` does not follow links, so a link to a folder counts as a link, not as a
    // folder.
    if (std::filesystem::symlink_status(kept, error).type() == std::filesystem::file_type::directory) continue;
    (void)files::removeItem(kept);
  }
}

std::expected<std::string, FormatReadError> readBytes(const Path& location) {
  auto text = files::readText(location);
  if (!text) return std::unexpected(FormatReadError{FormatFailure::notFound, std::nullopt});
  return std::move(*text);
}

}  // namespace detail

}  // namespace marlowgate::VersionedFile
