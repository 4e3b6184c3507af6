#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.hpp"
#include "core/Updates/ReleaseNotes.hpp"
#include "core/Updates/UpdateAvailable.hpp"
#include "packages/config/Ed25519.hpp"

namespace tallowmere {

// The update feed: one JSON document whose exact bytes carry a detached Ed25519 signature. The
// signature is checked before a byte of the document is parsed; a feed that is unsigned,
// tampered with or signed by another key is never read.
//
//   {"items": [{"build": "1234", "version": "1.5", "channel": "beta", "date": "2026-03-04",
//               "notes": "Markdown", "archives": {"x86_64": {"url": "https://…",
//               "length": 123, "sha256": "…64 hex digits…"}}}]}
//
// "channel", "date" and "notes" may be left out; an item without a channel, or on "release", is a
// release build.
struct UpdateFeed {
  // One archive of a build: a relocatable tree of the installed program.
  struct Archive {
    std::string url;  // https only
    std::int64_t length = 0;
    std::array<std::uint8_t, 32> sha256{};
    bool operator==(const Archive&) const = default;
  };
  struct Item {
    std::string build;  // the build number as text
    std::string version;
    std::optional<std::string> channel = std::nullopt;
    std::optional<std::string> date = std::nullopt;
    std::optional<std::string> notes = std::nullopt;
    std::map<std::string, Archive> archives = {};  // by processor architecture ("x86_64", "aarch64")
    bool operator==(const Item&) const = default;
  };
  enum class Failure { signatureMissing, signatureInvalid, notJSON, malformed };

  // Archives larger than this are refused when the feed is read.
  static constexpr std::int64_t largestArchive = std::int64_t(4) << 30;

  // `signature` is the base64 text of the 64-byte signature (white space around it ignored).
  static std::expected<UpdateFeed, Failure> read(std::string_view bytes, std::string_view signature,
                                                 base::ByteView publicKey);
  // The same with the key read once, for a reader of many feeds.
  static std::expected<UpdateFeed, Failure> read(std::string_view bytes, std::string_view signature,
                                                 const marlowgate::ed25519::PublicKey& publicKey);

  // The newest item above the running build on one of the allowed channels (an item without a
  // channel or on "release" is always allowed) that has an archive for the architecture.
  std::optional<Item> newestOffered(std::int64_t runningBuild, const std::set<std::string>& allowedChannels,
                                    std::string_view architecture) const;

  // The build number of an item: an optional sign and digits, in range; none otherwise.
  static std::optional<std::int64_t> buildNumber(std::string_view text);
  // What the updates model is told of an item (a build that is no number counts as 0).
  static UpdateAvailable available(const Item& item);
  static ReleaseNotes::Build notes(const Item& item);

  std::vector<Item> items;
  bool operator==(const UpdateFeed&) const = default;
};

}  // namespace tallowmere
