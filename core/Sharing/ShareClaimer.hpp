#pragma once

#include <expected>
#include <map>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Sharing/ShareKey.hpp"
#include "core/Sharing/ShareManifest.hpp"
#include "core/Sharing/ShareUnreadable.hpp"

namespace tallowmere {

// Opens the downloaded parts of a share with its key, the manifest first, and judges every other
// part by it. Pure: touches no file and no service.
namespace ShareClaimer {

struct Image {
  base::UUID id;
  base::Bytes data;
  bool operator==(const Image&) const = default;
};

struct Opened {
  ShareManifest manifest;
  base::Bytes details;
  base::Bytes transcript;
  std::vector<Image> images;  // in the manifest's order
  bool operator==(const Opened&) const = default;
};

using Parts = std::map<std::string, base::Bytes, std::less<>>;

// Every refusal is `ShareUnreadable`: no manifest, a part that does not open, a manifest of
// another kind, version or share, a listed part missing or of another size, a declared format
// this program cannot read, a name listed twice, no details or no transcript. Parts the manifest
// does not list (a claimer's receipt) are ignored; an image whose name holds no id is skipped.
[[nodiscard]] std::expected<Opened, ShareUnreadable> open(const Parts& parts, const base::UUID& shareID,
                                                          const ShareKey& key);
// Whether this program reads what the part says it holds.
bool readable(const ShareManifest::Part& part);

}  // namespace ShareClaimer

}  // namespace tallowmere
