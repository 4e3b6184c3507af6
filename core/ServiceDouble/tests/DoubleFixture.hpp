#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "base/UUID.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesWaits.hpp"

namespace tallowmere::testing {

// The double's waits on a clock of the test's own: every sleep moves it on at once and is
// remembered. `onSleep` (set before the double waits) is called after each, without the double's
// lock, so it may call the double: what a wait lets happen meanwhile.
class SteppedDoubleWaits final : public RulesWaits {
 public:
  std::function<void()> onSleep;

  Duration elapsed() const override {
    std::lock_guard held(lock_);
    return now_;
  }
  void sleep(Duration duration, std::stop_token) override {
    {
      std::lock_guard held(lock_);
      now_ += duration;
      slept_.push_back(duration);
    }
    if (onSleep) onSleep();
  }
  std::vector<Duration> slept() const {
    std::lock_guard held(lock_);
    return slept_;
  }

 private:
  mutable std::mutex lock_;
  Duration now_{};
  std::vector<Duration> slept_;
};

// A double on a clock the test moves, with the few steps most tests start from.
class DoubleTest : public ::testing::Test {
 protected:
  base::ManualClock clock;
  std::shared_ptr<FakeService> service = std::make_shared<FakeService>([this] { return clock.now(); });

  void advance(double seconds) {
    clock.advance(std::chrono::duration_cast<base::Clock::Duration>(std::chrono::duration<double>(seconds)));
  }

  static base::Bytes bytes(const std::string& text) { return base::bytesOf(text); }
  static base::Bytes signInSecretOf(const std::string& email) { return bytes("sign-in secret of " + email); }
  static base::Bytes recoverySecretOf(const std::string& email) { return bytes("recovery secret of " + email); }

  static ServiceDevice device(std::string kind = "linux", std::optional<std::string> model = std::nullopt) {
    return ServiceDevice{base::UUID::random(), std::move(kind), base::UUID::random(), base::UUID::random(),
                         std::move(model)};
  }

  static KeyCopy copyNamed(const std::string& name) {
    return KeyCopy{bytes(name + " ciphertext"), bytes("nonce-" + name), KDFParameters::standard(),
                   bytes("salt-" + name)};
  }

  // A complete sign-up request for the challenge, with every secret derived from the address.
  static SignUpRequest signUpRequest(const base::UUID& challengeID, const std::string& code, const std::string& email,
                                     const ServiceDevice& on) {
    SignUpRequest request;
    request.challengeID = challengeID;
    request.code = code;
    request.accountID = base::UUID::random();
    request.passwordSalt = bytes("password salt 16b");
    request.kdf = KDFParameters::standard();
    request.signInSecret = signInSecretOf(email);
    request.passwordCopy = copyNamed("password copy");
    request.recoveryCopy = copyNamed("recovery copy");
    request.recoverySecret = recoverySecretOf(email);
    request.publicKey = bytes("public key of " + email);
    request.privateKeyCopy = SealedBytes{bytes("private key sealed"), bytes("private nonce")};
    request.device = on;
    return request;
  }

  // Signs the address up through its e-mailed code; the session of `on`.
  ServiceSession signUp(const std::string& email, const ServiceDevice& on = device()) {
    auto challenge = service->account().signUpStart(email);
    EXPECT_TRUE(challenge.has_value());
    auto code = service->account().latestCode(email);
    EXPECT_TRUE(code.has_value());
    auto session = service->account().signUpComplete(signUpRequest(*challenge, code.value_or(""), email, on));
    EXPECT_TRUE(session.has_value());
    return session.value_or(ServiceSession{});
  }

  // Signs in with the address's own secret.
  SignedIn signIn(const std::string& email, const ServiceDevice& on = device()) {
    auto signedIn = service->account().signIn(email, signInSecretOf(email), on);
    EXPECT_TRUE(signedIn.has_value());
    return signedIn.value_or(SignedIn{});
  }
};

// The refusal's status, code and seconds, or a word for the other errors, to compare in tables.
inline std::string refusalText(const ServiceError& error) {
  if (const auto* refused = std::get_if<ServiceRefused>(&error)) {
    std::string text = std::to_string(refused->status) + " " + refused->code;
    if (refused->retryAfterSeconds) text += " after " + std::to_string(*refused->retryAfterSeconds);
    return text;
  }
  return std::holds_alternative<ServiceUnreachable>(error) ? "unreachable" : "bad answer";
}

template <typename T>
std::string outcomeText(const std::expected<T, ServiceError>& outcome) {
  return outcome ? "ok" : refusalText(outcome.error());
}

}  // namespace tallowmere::testing
