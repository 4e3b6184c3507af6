/*
 * Turns a session into a versioned document and back. `encoded` and `decoded` hand the work to
 * `VersionedFile` with the kind from `kind()`, and the `decode` and `encode` overloads both run
 * the one field list in `codeAccountSession`, so the two directions cannot drift apart.
 */
#include "core/Account/AccountSession.hpp"

#include "packages/formats/FieldList.hpp"
#include "packages/formats/FileKind.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace tallowmere {

namespace {
// `Record` is deduced as const when writing and non-const when reading, which lets one list serve
// both. A new field has to be named here and in `fieldPaths`, whose entries repeat these names in
// the same order.
template <typename Coder, typename Record>
void codeAccountSession(Coder& coder, Record& session) {
  MARLOWGATE_FIELDS(coder, session, accountID, email, deviceID, accessToken, accessExpiresAt, refreshToken,
                    recoveryKeyGivenAt, passwordCopyStale, keyCopies);
}
}  // namespace

void decode(marlowgate::ObjectReader& in, AccountSession& session) { codeAccountSession(in, session); }
void encode(marlowgate::ObjectWriter& out, const AccountSession& session) { codeAccountSession(out, session); }

const marlowgate::FileKind<AccountSession>& AccountSession::kind() {
  static const marlowgate::FileKind<AccountSession> value("account-session", 1);
  return value;
}

const std::vector<std::string>& AccountSession::fieldPaths() {
  static const std::vector<std::string> paths = {
      "accountID",       "email",        "deviceID",           "accessToken",
      "accessExpiresAt", "refreshToken", "recoveryKeyGivenAt", "passwordCopyStale",
      "keyCopies",
  };
  return paths;
}

std::optional<std::string> AccountSession::encoded(const base::UUID& userID) const {
  auto bytes = marlowgate::VersionedFile::encode(*this, kind(), userID);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

std::optional<AccountSession> AccountSession::decoded(std::string_view bytes) {
  auto loaded = marlowgate::VersionedFile::decode(bytes, kind());
  if (!loaded) return std::nullopt;
  return std::move(loaded->record);
}

}  // namespace tallowmere
