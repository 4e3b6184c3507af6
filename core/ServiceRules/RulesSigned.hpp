#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/UUID.hpp"

namespace tallowmere {

// What a signed storage address may be used for. A read address never takes a write.
enum class RulesAddressUse {
  upload,     // the PUT of a single-object upload; key "uploads/<upload id>"
  download,   // the read of one revision of a stored object; key the object key
  partWrite,  // the PUT of a share's part by its sender; key "shares/<share id>/<part>"
  partRead,   // the read of a share's part by its recipient; same key
};

// One signed storage address, kept under its token for the life of the double.
struct RulesSigned {
  base::UUID accountID;
  std::string key;
  std::optional<std::int64_t> revision;  // the object's revision, for a download address only
  bool expired = false;
  RulesAddressUse use = RulesAddressUse::download;
  bool operator==(const RulesSigned&) const = default;
};

}  // namespace tallowmere
