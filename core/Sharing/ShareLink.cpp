/*
 * Writes and reads share links in two forms, one on a site and one under the program's own scheme.
 * Both readers end in `parse`, which cuts the address into pieces, percent-decodes the path and
 * takes the id and key from what is left; `parseProgramLink` applies stricter checks first. The
 * two writers differ only in what stands before the path.
 */
#include "core/Sharing/ShareLink.hpp"

#include <vector>

#include "base/Hex.hpp"
#include "core/Account/LowerIDText.hpp"

namespace tallowmere::ShareLink {

namespace {

// An absolute address taken apart: "scheme://authority" and the rest.
struct ShareLinkPieces {
  std::string origin;  // scheme, "://", user, host and port; empty when the address has none
  // This and the fragment are views into the caller's text and last only as long as it does.
  std::string_view path;
  std::optional<std::string_view> fragment;
};

ShareLinkPieces shareLinkPieces(std::string_view address) {
  ShareLinkPieces pieces;
  // The fragment is cut first, since a `?` after the `#` belongs to it. The query goes next, so a
  // `://` inside it is not taken for a scheme's.
  auto hash = address.find('#');
  if (hash != std::string_view::npos) {
    pieces.fragment = address.substr(hash + 1);
    address = address.substr(0, hash);
  }
  auto query = address.find('?');
  if (query != std::string_view::npos) address = address.substr(0, query);
  auto separator = address.find("://");
  bool hasScheme = separator != std::string_view::npos && separator > 0 &&
                   address.substr(0, separator).find_first_of("/?#") == std::string_view::npos;
  if (hasScheme) {
    auto pathStart = address.find('/', separator + 3);
    if (pathStart == std::string_view::npos) pathStart = address.size();
    pieces.origin = std::string(address.substr(0, pathStart));
    pieces.path = address.substr(pathStart);
  } else {
    pieces.path = address;
  }
  return pieces;
}

std::optional<std::string> shareLinkPercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // `%41` at the very end of the text still passes; `%4` there gives none.
    if (i + 2 >= text.size()) return std::nullopt;
    int high = base::hex::digitValue(text[i + 1]);
    int low = base::hex::digitValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high << 4 | low);
    i += 2;
  }
  return out;
}

}  // namespace

std::string make(std::string_view site, const base::UUID& shareID, const ShareKey& key) {
  return shareLinkPieces(site).origin + "/s/" + lowerIDText(shareID) + "#" + key.base64url();
}

std::optional<Parsed> parse(std::string_view address) {
  auto pieces = shareLinkPieces(address);
  // Decoding comes before splitting, so `%2F` separates pieces like a plain slash. The fragment is
  // never decoded.
  auto path = shareLinkPercentDecoded(pieces.path);
  if (!path) return std::nullopt;
  std::vector<std::string_view> parts;
  std::string_view rest = *path;
  while (!rest.empty()) {
    auto slash = rest.find('/');
    auto piece = rest.substr(0, slash);
    if (!piece.empty()) parts.push_back(piece);
    if (slash == std::string_view::npos) break;
    rest = rest.substr(slash + 1);
  }
  if (parts.size() != 2 || parts[0] != "s") return std::nullopt;
  auto id = base::UUID::fromText(parts[1]);
  if (!id || !pieces.fragment) return std::nullopt;
  auto key = ShareKey::fromBase64url(*pieces.fragment);
  if (!key) return std::nullopt;
  return Parsed{*id, *key};
}

std::string programLink(const base::UUID& shareID, const ShareKey& key) {
  return std::string(programScheme) + "/s/" + lowerIDText(shareID) + "#" + key.base64url();
}

std::optional<Parsed> parseProgramLink(std::string_view text) {
  // "tallowmere:/s/", 36 for the id, an optional "/", "#" and 43 for the key.
  constexpr std::size_t longest = programScheme.size() + 3 + 36 + 1 + 1 + 43;
  if (text.size() > longest || !text.starts_with(programScheme)) return std::nullopt;
  const auto rest = text.substr(programScheme.size());
  if (!rest.starts_with("/s/") || rest.find_first_of("?%") != std::string_view::npos) return std::nullopt;
  return parse(rest);
}

}  // namespace tallowmere::ShareLink
