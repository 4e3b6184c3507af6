/*
 * Takes the file's text from the key itself and writes text atomically, synced and for the owner
 * only; a failed write comes back in the result.
 */
#include "core/App/RecoveryKeyFile.hpp"

#include "core/Account/RecoveryKey.hpp"

namespace tallowmere::RecoveryKeyFile {

SecretText text(const RecoveryKey& key, std::string_view keepSentence) { return key.fileText(keepSentence); }

base::files::FileResult<void> save(const std::filesystem::path& to, std::string_view text) {
  return base::files::writeAtomically(to, text, base::files::Durability::synced, base::files::Access::ownerOnly);
}

}  // namespace tallowmere::RecoveryKeyFile
