#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/Files.hpp"
#include "core/Account/SecretText.hpp"

namespace tallowmere {

class RecoveryKey;

// The text file a person saves their recovery key in: the grouped key, an empty line, the
// sentence about keeping it, and a line feed. It holds the key in the clear, so it is only ever
// readable by its owner: written to a new file of mode 0600 beside the target and renamed over it,
// whatever the mode of a file it replaces.
namespace RecoveryKeyFile {

SecretText text(const RecoveryKey& key, std::string_view keepSentence);
[[nodiscard]] base::files::FileResult<void> save(const std::filesystem::path& to, std::string_view text);

}  // namespace RecoveryKeyFile
}  // namespace tallowmere
