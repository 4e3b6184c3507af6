/*
 * Checks how account answers are read and how key copies and devices are written, against literal
 * JSON. Most tests walk a table of named bodies, feed the text to one reader and compare the
 * result with an expected value, where `std::nullopt` means the whole answer was refused. The line
 * the cases draw is between a broken structure, which fails the body, and a text that does not
 * convert, which may only leave one member absent. The ids and the key derivation text at the top
 * are shared by several tests.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/Service/AccountWire.hpp"

namespace {

using namespace tallowmere;
using namespace std::chrono;

// Given in capitals here, while the bodies expected below spell the same id in lower case: the
// writers settle on lower case and the readers take either.
const base::UUID accountDeviceID = *base::UUID::fromText("6B29FC40-CA47-1067-B31D-00DD010662DA");
const base::UUID accountID = *base::UUID::fromText("0F8FAD5B-D9CB-469F-A165-70867728950E");

// The expected bodies are compared as whole strings, so their keys must stand in the alphabetical
// order the encoder gives them, and without spaces.
std::string textOfBody(const marlowgate::JSONObject& body) { return base::textOf(*Wire::encode(body)); }

std::optional<marlowgate::JSONObject> objectOfText(std::string_view text) {
  return Wire::objectOf(base::bytesOf(text));
}

// The written form of `KDFParameters::standard()`, used both as expected output and as input. The
// two must change together, or the copy and parameter tests fail.
constexpr std::string_view kdfText =
    R"({"algorithm":"argon2id","iterations":2,"memoryKiB":19456,"parallelism":1,"version":19})";

TEST(WireSession, ReadsTokensExpiryAndDeviceOrNothing) {
  // Noon UTC on 4 May 2026. The spellings with and without fractional seconds must both come to
  // this one moment.
  const auto expiry = sys_days{2026y / May / 4} + 12h;
  const ServiceSession expected{"access", expiry, "refresh", accountDeviceID};
  struct Case {
    std::string name;
    std::string text;
    std::optional<ServiceSession> session;
  };
  // Carries no closing brace, so each case that uses it adds its own; the cases about the device
  // id spell that member out instead.
  const std::string device = R"("deviceId":"6b29fc40-ca47-1067-b31d-00dd010662da")";
  // The number 1777896000 is the expected expiry counted in seconds since 1970, yet it is refused
  // both as a text and as a JSON number: only the written date form counts. The session's expiry
  // and device id are required, so a text that does not convert there refuses the session, unlike
  // an optional member. An unused member such as `refreshExpiresAt` may hold anything.
  for (
      const auto& c : std::vector<Case>{
          {"fractional seconds",
           R"({"accessToken":"access","accessExpiresAt":"2026-05-04T12:00:00.000Z","refreshToken":"refresh",)" +
               device + "}",
           expected},
          {"whole seconds",
           R"({"accessToken":"access","accessExpiresAt":"2026-05-04T12:00:00Z","refreshToken":"refresh",)" + device +
               "}",
           expected},
          {"refresh expiry read and not used",
           R"({"accessToken":"access","accessExpiresAt":"2026-05-04T12:00:00Z","refreshToken":"refresh","refreshExpiresAt":"whenever",)" +
               device + "}",
           expected},
          {"device id in capitals",
           R"({"accessToken":"access","accessExpiresAt":"2026-05-04T12:00:00Z","refreshToken":"refresh","deviceId":"6B29FC40-CA47-1067-B31D-00DD010662DA"})",
           expected},
          {"expiry as seconds",
           R"({"accessToken":"access","accessExpiresAt":"1777896000","refreshToken":"refresh",)" + device + "}",
           std::nullopt},
          {"an expiry beyond what the clock holds",
           R"({"accessToken":"access","accessExpiresAt":"9999-12-31T23:59:59Z","refreshToken":"refresh",)" + device +
               "}",
           std::nullopt},
          {"expiry as a number",
           R"({"accessToken":"access","accessExpiresAt":1777896000,"refreshToken":"refresh",)" + device + "}",
           std::nullopt},
          {"device id not an id",
           R"({"accessToken":"access","accessExpiresAt":"2026-05-04T12:00:00Z","refreshToken":"refresh","deviceId":"mac-1"})",
           std::nullopt},
          {"no refresh token", R"({"accessToken":"access","accessExpiresAt":"2026-05-04T12:00:00Z",)" + device + "}",
           std::nullopt},
          {"null access token",
           R"({"accessToken":null,"accessExpiresAt":"2026-05-04T12:00:00Z","refreshToken":"refresh",)" + device + "}",
           std::nullopt},
      }) {
    // The case text is only the inner object, so it is wrapped under `session` here. The name is
    // printed on failure because one expectation serves the whole table.
    EXPECT_EQ(Wire::sessionAnswer(base::bytesOf(R"({"session":)" + c.text + "}")), c.session) << c.name;
  }
  // The body parses but its `session` is a text, not an object; the empty body below is not a JSON
  // object at all.
  EXPECT_FALSE(Wire::sessionAnswer(base::bytesOf(R"({"session":"x"})")));
  EXPECT_FALSE(Wire::sessionAnswer(base::bytesOf("")));
}

TEST(WireCopy, WritesBothOptionalMembersAndReadsBadSaltAsAbsent) {
  // A copy without derivation parameters or salt. Both absent members must still appear in the
  // body, as null.
  const KeyCopy recovery{base::Bytes(48, 1), base::Bytes(12, 2), std::nullopt, std::nullopt};
  const auto written = textOfBody({{"copy", Wire::copy(recovery)}});
  // Three bytes make four characters: 48 bytes of 1 become `AQEB` sixteen times, and 12 bytes of 2
  // become `AgIC` four times.
  EXPECT_EQ(
      written,
      R"({"copy":{"ciphertext":"AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEB","kdf":null,"nonce":"AgICAgICAgICAgIC","salt":null}})");
  bool unreadable = false;
  // Reads the written text back, which shows that the nulls return as absent members and do not
  // count as a broken copy.
  EXPECT_EQ(Wire::keyCopy(*objectOfText(written)->at("copy").object(), unreadable), recovery);
  EXPECT_FALSE(unreadable);

  // A salt of 0xFF bytes tells the base64 alphabets apart: it comes out as underscores where the
  // standard alphabet has slashes. Its 128 bits fill 21 characters and leave two bits for the
  // final `w`, with no padding after it.
  const KeyCopy password{base::Bytes(48, 1), base::Bytes(12, 2), KDFParameters::standard(), base::Bytes(16, 0xFF)};
  const auto passwordValue = Wire::copy(password);
  EXPECT_EQ(textOfBody(*passwordValue.object()),
            std::string(R"({"ciphertext":"AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEB","kdf":)") +
                std::string(kdfText) + R"(,"nonce":"AgICAgICAgICAgIC","salt":"_____________________w"})");

  // The result and the flag are expected separately, because no copy at all can mean two things:
  // bytes that do not decode, with the flag left false, or a broken object, with the flag true.
  struct Case {
    std::string name;
    std::string text;
    std::optional<KeyCopy> copy;
    bool unreadable;
  };
  const KeyCopy withoutSalt{base::Bytes(48, 1), base::Bytes(12, 2), KDFParameters::standard(), std::nullopt};
  const std::string bytes = R"("ciphertext":"AQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEB")";
  // A bad salt costs only the salt, since that member is optional. A bad nonce costs the copy but
  // leaves the flag false. A missing nonce, or a `kdf` that is a text or lacks `iterations`, sets
  // the flag.
  for (
      const auto& c : std::vector<Case>{
          {"password copy",
           "{" + bytes + R"(,"nonce":"AgICAgICAgICAgIC","kdf":)" + std::string(kdfText) +
               R"(,"salt":"_____________________w"})",
           password, false},
          {"members left out", "{" + bytes + R"(,"nonce":"AgICAgICAgICAgIC"})", recovery, false},
          {"unreadable salt alone",
           "{" + bytes + R"(,"nonce":"AgICAgICAgICAgIC","kdf":)" + std::string(kdfText) + R"(,"salt":"not base64!"})",
           withoutSalt, false},
          {"nonce outside the alphabet", "{" + bytes + R"(,"nonce":"AgICAgIC*gICAgIC"})", std::nullopt, false},
          {"no nonce", "{" + bytes + "}", std::nullopt, true},
          {"kdf not an object", "{" + bytes + R"(,"nonce":"AgICAgICAgICAgIC","kdf":"argon2id"})", std::nullopt, true},
          {"kdf without its passes",
           "{" + bytes +
               R"(,"nonce":"AgICAgICAgICAgIC","kdf":{"algorithm":"argon2id","memoryKiB":19456,"parallelism":1,"version":19}})",
           std::nullopt, true},
      }) {
    // Declared anew for each case, so a true left by one cannot reach the next.
    bool unreadable = false;
    EXPECT_EQ(Wire::keyCopy(*objectOfText(c.text), unreadable), c.copy) << c.name;
    EXPECT_EQ(unreadable, c.unreadable) << c.name;
  }
}

TEST(WireDevice, WritesOptionalMembersOnlyWhenPresent) {
  // Absent members are left out here altogether, whereas a key copy writes them as null.
  const auto bare = Wire::device({accountDeviceID, "linux", std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(textOfBody(*bare.object()), R"({"id":"6b29fc40-ca47-1067-b31d-00dd010662da","kind":"linux"})");
  // The third value comes out as `localUserId` and the fourth as `installId`; two different ids
  // are used, so swapping them would show.
  const auto full = Wire::device({accountDeviceID, "linux", accountID, accountDeviceID, "ThinkPad X1"});
  EXPECT_EQ(textOfBody(*full.object()),
            R"({"id":"6b29fc40-ca47-1067-b31d-00dd010662da","installId":"6b29fc40-ca47-1067-b31d-00dd010662da",)"
            R"("kind":"linux","localUserId":"0f8fad5b-d9cb-469f-a165-70867728950e","model":"ThinkPad X1"})");
}

TEST(WireSignInAnswers, ReadWholeOrNotAtAll) {
  const std::string session =
      R"({"accessToken":"a","accessExpiresAt":"2026-05-04T12:00:00Z","refreshToken":"r","deviceId":"6b29fc40-ca47-1067-b31d-00dd010662da"})";
  const ServiceSession readSession{"a", sys_days{2026y / May / 4} + 12h, "r", accountDeviceID};
  struct Case {
    std::string name, text;
    std::optional<SignedIn> signedIn;
  };
  // A good session is not enough: the account must be there with a valid id and its stale flag, or
  // nothing is returned. The address keeps the capitals it came with, while the id reads the same
  // from either case.
  for (
      const auto& c : std::vector<Case>{
          {"the answer's address",
           R"({"session":)" + session +
               R"(,"account":{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","email":"Zoe@Example.org","passwordCopyStale":true}})",
           SignedIn{readSession, accountID, "Zoe@Example.org", true}},
          {"account id not an id",
           R"({"session":)" + session +
               R"(,"account":{"id":"zoe","email":"zoe@example.org","passwordCopyStale":false}})",
           std::nullopt},
          {"no stale flag",
           R"({"session":)" + session + R"(,"account":{"id":"0f8fad5b-d9cb-469f-a165-70867728950e","email":"z"}})",
           std::nullopt},
          {"no account", R"({"session":)" + session + "}", std::nullopt},
      }) {
    EXPECT_EQ(Wire::signInAnswer(base::bytesOf(c.text)), c.signedIn) << c.name;
  }

  struct ParamsCase {
    std::string name, text;
    std::optional<SignInParameters> parameters;
  };
  // The salt with `==` at its end is accepted, although the writer adds no padding; its 24
  // characters give the bytes 0 to 15. A space inside the text makes it unreadable, and since the
  // salt is required here the whole answer is refused.
  for (
      const auto& c : std::vector<ParamsCase>{
          {"salt with padding", R"({"passwordSalt":"AAECAwQFBgcICQoLDA0ODw==","kdf":)" + std::string(kdfText) + "}",
           SignInParameters{{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, KDFParameters::standard()}},
          {"kdf without iterations",
           R"({"passwordSalt":"AAECAwQFBgcICQoLDA0ODw","kdf":{"algorithm":"argon2id","memoryKiB":19456,"parallelism":1,"version":19}})",
           std::nullopt},
          {"salt not base64", R"({"passwordSalt":"AA EC","kdf":)" + std::string(kdfText) + "}", std::nullopt},
      }) {
    EXPECT_EQ(Wire::paramsAnswer(base::bytesOf(c.text)), c.parameters) << c.name;
  }

  // The answer is reduced to the id itself. Below, a text that is no id and an id under another
  // key both give none.
  EXPECT_EQ(Wire::challengeAnswer(base::bytesOf(R"({"challengeId":"0F8FAD5B-D9CB-469F-A165-70867728950E"})")),
            accountID);
  EXPECT_FALSE(Wire::challengeAnswer(base::bytesOf(R"({"challengeId":"abc"})")));
  EXPECT_FALSE(Wire::challengeAnswer(base::bytesOf(R"({"challenge":"0f8fad5b-d9cb-469f-a165-70867728950e"})")));
}

TEST(WireKeysAnswer, UnreadableCopiesAreAbsentButABrokenObjectFails) {
  const std::string copy = R"({"ciphertext":"AQEB","nonce":"AgIC"})";
  const std::string sealed = R"({"ciphertext":"AwMD","nonce":"BAQE"})";
  // `AQEB` decodes to three bytes of 1 and `AgIC` to three of 2; the sealed pair holds 3s and 4s,
  // so a value read into the wrong field shows up in the comparison.
  const KeyCopy readCopy{{1, 1, 1}, {2, 2, 2}, std::nullopt, std::nullopt};
  const SealedBytes readSealed{{3, 3, 3}, {4, 4, 4}};
  struct Case {
    std::string name, text;
    std::optional<ServiceKeys> keys;
    std::vector<KeyCopyKind> kinds;
  };
  using K = KeyCopyKind;
  // `copies` stays unset, so the kinds expected for this answer come from the copies it carries.
  // The private key copy is present too but adds no kind.
  ServiceKeys full;
  full.passwordCopy = readCopy;
  full.recoveryCopy = readCopy;
  full.publicKey = base::Bytes{5, 5, 5};
  full.privateKeyCopy = readSealed;
  full.passwordCopyStale = true;
  full.recoveryKeyCopy = readSealed;
  full.recoveryKeyMadeAt = sys_days{2026y / January / 2} + 3h;
  ServiceKeys passwordAndRecoveryKey;
  passwordAndRecoveryKey.passwordCopy = readCopy;
  passwordAndRecoveryKey.recoveryKeyCopy = readSealed;
  ServiceKeys listed = passwordAndRecoveryKey;
  listed.copies = std::vector<K>{K::password, K::recoveryKey};
  // An empty list is not the same as no list: here `kinds` must be empty although two copies are
  // present.
  ServiceKeys emptyList = passwordAndRecoveryKey;
  emptyList.copies = std::vector<K>{};
  // Undecodable bytes, or a date without a time, leave their own field absent and the answer
  // readable. The wrong JSON type, such as a copy given as a text or a number among `copies`,
  // refuses it, as does a missing stale flag. In the list, `recoveryKey` is the word on the wire;
  // `recovery_key` and `sharingKey` are skipped without failing, so four words yield two kinds.
  for (
      const auto& c : std::vector<Case>{
          {"only the stale flag", R"({"passwordCopyStale":false})", ServiceKeys{}, {}},
          {"everything",
           R"({"passwordCopy":)" + copy + R"(,"recoveryCopy":)" + copy + R"(,"publicKey":"BQUF","privateKeyCopy":)" +
               sealed + R"(,"passwordCopyStale":true,"recoveryKeyCopy":)" + sealed +
               R"(,"recoveryKeyMadeAt":"2026-01-02T03:00:00Z"})",
           full,
           {K::password, K::recovery, K::recoveryKey}},
          {"kinds of the copies present",
           R"({"passwordCopy":)" + copy + R"(,"recoveryKeyCopy":)" + sealed + R"(,"passwordCopyStale":false})",
           passwordAndRecoveryKey,
           {K::password, K::recoveryKey}},
          {"listed copies, stored word and unknown words skipped",
           R"({"passwordCopy":)" + copy + R"(,"recoveryKeyCopy":)" + sealed +
               R"(,"passwordCopyStale":false,"copies":["password","recovery_key","recoveryKey","sharingKey"]})",
           listed,
           {K::password, K::recoveryKey}},
          {"an empty list wins over the copies present",
           R"({"passwordCopy":)" + copy + R"(,"recoveryKeyCopy":)" + sealed +
               R"(,"passwordCopyStale":false,"copies":[]})",
           emptyList,
           {}},
          {"nulls read as absent",
           R"({"passwordCopy":null,"publicKey":null,"recoveryKeyMadeAt":null,"copies":null,"passwordCopyStale":false})",
           ServiceKeys{},
           {}},
          {"unreadable bytes leave the fields absent",
           R"({"passwordCopy":{"ciphertext":"*","nonce":"AgIC"},"publicKey":"B Q","privateKeyCopy":{"ciphertext":"AwMD","nonce":"?"},"passwordCopyStale":false,"recoveryKeyMadeAt":"2026-01-02"})",
           ServiceKeys{},
           {}},
          {"no stale flag", R"({"passwordCopy":)" + copy + "}", std::nullopt, {}},
          {"stale flag a text", R"({"passwordCopyStale":"false"})", std::nullopt, {}},
          {"copy of the wrong form", R"({"passwordCopy":"AQEB","passwordCopyStale":false})", std::nullopt, {}},
          {"copies not texts", R"({"passwordCopyStale":false,"copies":[1]})", std::nullopt, {}},
      }) {
    auto keys = Wire::keysAnswer(base::bytesOf(c.text));
    EXPECT_EQ(keys, c.keys) << c.name;
    // A refused answer has no keys to ask, so the kinds given in those cases are not compared.
    if (keys) {
      EXPECT_EQ(keys->kinds(), c.kinds) << c.name;
    }
  }
}

TEST(WireRecoveryAnswers, TheRecoveryCopyAndTheDateMustRead) {
  EXPECT_EQ(Wire::recoveryOpenAnswer(
                base::bytesOf(R"({"recoveryCopy":{"ciphertext":"AQEB","nonce":"AgIC"},"recoveryToken":"t"})")),
            (RecoveryOpened{KeyCopy{{1, 1, 1}, {2, 2, 2}, std::nullopt, std::nullopt}, "t"}));
  // The same undecodable ciphertext that the keys answer reads as an absent copy refuses this
  // answer, where the copy is required. The token is required as well.
  EXPECT_FALSE(Wire::recoveryOpenAnswer(
      base::bytesOf(R"({"recoveryCopy":{"ciphertext":"*","nonce":"AgIC"},"recoveryToken":"t"})")));
  EXPECT_FALSE(Wire::recoveryOpenAnswer(base::bytesOf(R"({"recoveryCopy":{"ciphertext":"AQEB","nonce":"AgIC"}})")));

  EXPECT_EQ(Wire::keysRecoveryAnswer(base::bytesOf(R"({"recoveryKeyMadeAt":"2026-01-02T03:00:00Z"})")),
            sys_days{2026y / January / 2} + 3h);
  // A date without a time does not convert. In the keys answer that leaves the member absent; here
  // the moment is the whole result, so nothing is returned.
  EXPECT_FALSE(Wire::keysRecoveryAnswer(base::bytesOf(R"({"recoveryKeyMadeAt":"2026-01-02"})")));
  EXPECT_FALSE(Wire::keysRecoveryAnswer(base::bytesOf("{}")));
}

}  // namespace
