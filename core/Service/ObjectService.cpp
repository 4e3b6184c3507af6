/*
 * Gives the object calls a default that answers unreachable, so an implementation overrides what
 * it supports and the rest fail like a lost connection. The exception is getObjectUpTo, which is
 * built on the virtual getObject: overriding that one is enough to get a working limited read.
 */
#include "core/Service/ObjectService.hpp"

#include <utility>

namespace tallowmere {

ServiceResult<StartedUpload> ObjectService::startUpload(const std::string&, const SyncUpload&) {
  return serviceUnreachable();
}
ServiceResult<std::int64_t> ObjectService::commitUpload(const std::string&, const base::UUID&) {
  return serviceUnreachable();
}
ServiceResult<std::int64_t> ObjectService::tombstone(const std::string&, SyncObjectKind, const base::UUID&,
                                                     const base::UUID&, std::int64_t, const std::string&,
                                                     const std::optional<base::Bytes>&,
                                                     const std::vector<ShareDeletionSeal>&) {
  return serviceUnreachable();
}
ServiceResult<std::int64_t> ObjectService::sealDeletion(const std::string&, SyncObjectKind, const base::UUID&,
                                                        const base::Bytes&, const std::string&) {
  return serviceUnreachable();
}
ServiceResult<SyncObjectRow> ObjectService::object(const std::string&, SyncObjectKind, const base::UUID&) {
  return serviceUnreachable();
}
ServiceResult<SyncChangesPage> ObjectService::changes(const std::string&, std::int64_t, std::int64_t) {
  return serviceUnreachable();
}
// The default neither waits nor looks at the stop token; it returns at once.
ServiceResult<std::int64_t> ObjectService::awaitChanges(const std::string&, std::int64_t, std::int64_t,
                                                        std::stop_token) {
  return serviceUnreachable();
}
ServiceDone ObjectService::putObject(const base::Bytes&, const std::string&) { return serviceUnreachable(); }
ServiceResult<std::optional<base::Bytes>> ObjectService::getObject(const std::string&) { return serviceUnreachable(); }
// The limit is inclusive: with mostBytes 10, a body of 10 bytes is returned and one of 11 gives
// none. A caller cannot tell a body that is too long from an address the storage turned down.
ServiceResult<std::optional<base::Bytes>> ObjectService::getObjectUpTo(const std::string& url, std::int64_t mostBytes) {
  auto read = getObject(url);
  // The order matters: first that the read succeeded, then that it holds a body, then the size.
  // The comparison goes by value across signed and unsigned, so a limit of -1 turns down even an
  // empty body instead of becoming a huge number.
  if (read && *read && std::cmp_greater((*read)->size(), mostBytes)) return std::optional<base::Bytes>();
  return read;
}

}  // namespace tallowmere
