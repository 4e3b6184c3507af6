/*
 * Tells which key copies exist.
 */
#include "core/Service/ServiceKeys.hpp"

namespace tallowmere {

std::vector<KeyCopyKind> ServiceKeys::kinds() const {
  // May name a kind whose own field is empty, since an unreadable copy is left absent.
  if (copies) return *copies;
  std::vector<KeyCopyKind> present;
  if (passwordCopy) present.push_back(KeyCopyKind::password);
  if (recoveryCopy) present.push_back(KeyCopyKind::recovery);
  if (recoveryKeyCopy) present.push_back(KeyCopyKind::recoveryKey);
  return present;
}

}  // namespace tallowmere
