#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/KeyCopy.hpp"
#include "packages/formats/Timestamp.hpp"

namespace marlowgate {
template <typename Record>
struct FileKind;
}  // namespace marlowgate

namespace tallowmere {

// The signed-in session of this computer's account as it is kept across launches: who is signed
// in, the service's two tokens, and the few account facts a restart must not lose. Stored as a
// versioned document in the secret store, never in a file.
struct AccountSession {
  base::UUID accountID;
  std::string email;
  base::UUID deviceID;  // the service's name for this computer's session
  std::string accessToken;
  marlowgate::Timestamp accessExpiresAt;
  std::string refreshToken;
  std::optional<marlowgate::Timestamp> recoveryKeyGivenAt;  // the person confirmed they put the key away
  bool passwordCopyStale = false;  // synced records stay locked until unlocked with the recovery key
  std::vector<KeyCopyKind> keyCopies;

  // "account-session", version 1.
  static const marlowgate::FileKind<AccountSession>& kind();
  static const std::vector<std::string>& fieldPaths();

  // The document with the install's user id in its envelope; none when it cannot be written.
  std::optional<std::string> encoded(const base::UUID& userID) const;
  // None for every document that cannot be read: not JSON, another kind, a newer version, a
  // missing or mistyped member.
  static std::optional<AccountSession> decoded(std::string_view bytes);

  bool operator==(const AccountSession&) const = default;
};

void decode(marlowgate::ObjectReader& in, AccountSession& session);
void encode(marlowgate::ObjectWriter& out, const AccountSession& session);

}  // namespace tallowmere
