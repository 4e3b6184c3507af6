#include "core/ServiceRules/DoubleRoutes.hpp"

#include "core/ServiceRules/DoubleAccounts.hpp"
#include "core/ServiceRules/DoubleReportsWire.hpp"
#include "core/ServiceRules/DoubleRouteAnswers.hpp"

#include <functional>
#include <map>
#include <utility>
#include <variant>

#include "base/Overloaded.hpp"
#include "core/Service/ServiceClockWatch.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/DoubleClientBody.hpp"
#include "core/ServiceRules/DoubleWire.hpp"
#include "core/ServiceRules/ServiceRules.hpp"
#include "core/ServiceRules/SharePage.hpp"

namespace tallowmere {

namespace {

using DoubleRoute = std::function<DoubleHttpAnswer(ServiceRules&, const DoubleHttpRequest&)>;

DoubleHttpAnswer doubleRoutesJSON(int status, const marlowgate::JSONObject& body) {
  return DoubleRouteAnswers::json(status, body);
}
DoubleHttpAnswer doubleRoutesFailure(const ServiceError& error) { return DoubleRouteAnswers::failure(error); }
DoubleHttpAnswer doubleRoutesDone(const ServiceDone& result) { return DoubleRouteAnswers::done(result); }

template <typename T, typename Write>
DoubleHttpAnswer doubleRoutesAnswer(const ServiceResult<T>& result, Write write) {
  return DoubleRouteAnswers::answer(result, write);
}

template <typename Read, typename Call>
DoubleHttpAnswer doubleRoutesWith(const DoubleHttpRequest& request, Read read, Call call) {
  return DoubleRouteAnswers::with(request, read, call);
}

const std::map<std::string, DoubleRoute, std::less<>>& doubleRoutesTable() {
  using R = const DoubleHttpRequest&;
  using S = ServiceRules&;
  static const std::map<std::string, DoubleRoute, std::less<>> routes{
      {"POST /v1/sign-up/start",
       [](S s, R r) {
         return doubleRoutesWith(r, DoubleWire::emailOf, [&](const std::string& email) {
           return doubleRoutesAnswer(s.account().signUpStart(email), DoubleWire::challengeAnswer);
         });
       }},
      {"POST /v1/sign-up/resend",
       [](S s, R r) {
         return doubleRoutesWith(r, DoubleWire::challengeOf, [&](const base::UUID& id) {
           return doubleRoutesAnswer(s.account().signUpResend(id), DoubleWire::challengeAnswer);
         });
       }},
      {"POST /v1/sign-up/complete",
       [](S s, R r) {
         return doubleRoutesWith(r, DoubleWire::signUpCompleteOf, [&](const SignUpRequest& request) {
           return doubleRoutesAnswer(s.account().signUpComplete(request), DoubleWire::sessionAnswer);
         });
       }},
      {"POST /v1/sign-in/params",
       [](S s, R r) {
         return doubleRoutesWith(r, DoubleWire::emailOf, [&](const std::string& email) {
           return doubleRoutesAnswer(s.account().signInParameters(email), DoubleWire::paramsAnswer);
         });
       }},
      {"POST /v1/sessions",
       [](S s, R r) {
         return doubleRoutesWith(r, DoubleWire::signInOf, [&](const DoubleWire::SignInRequest& in) {
           return doubleRoutesAnswer(s.account().signIn(in.email, in.signInSecret, in.device),
                                     DoubleWire::signInAnswer);
         });
       }},
      {"POST /v1/sessions/refresh",
       [](S s, R r) {
         return doubleRoutesWith(r, DoubleWire::refreshOf, [&](const std::string& token) {
           return doubleRoutesAnswer(s.account().refresh(token), DoubleWire::sessionAnswer);
         });
       }},
      {"DELETE /v1/sessions/current", [](S s, R r) { return doubleRoutesDone(s.account().signOut(r.token())); }},
      {"GET /v1/keys",
       [](S s, R r) { return doubleRoutesAnswer(s.account().keys(r.token()), DoubleWire::keysAnswer); }},
      {"PUT /v1/keys/password",
       [](S s, R r) {
         return doubleRoutesWith(r, DoubleWire::keysPasswordOf, [&](const DoubleWire::PasswordRequest& in) {
           return doubleRoutesDone(
               s.account().replacePassword(r.token(), in.password, in.recoveryToken, in.currentSignInSecret));
         });
       }},
      {"PUT /v1/keys/recovery",
       [](S s, R r) {
         return doubleRoutesWith(r, DoubleWire::keysRecoveryOf, [&](const NewRecoveryKey& key) {
           return doubleRoutesAnswer(s.account().replaceRecoveryKey(r.token(), key), DoubleWire::keysRecoveryAnswer);
         });
       }},
      {"POST /v1/keys/recovery-key-copy",
       [](S s, R r) {
         return doubleRoutesWith(r, DoubleWire::keysRecoveryKeyCopyOf, [&](const SealedBytes& copy) {
           return doubleRoutesDone(s.account().storeRecoveryKeyCopy(r.token(), copy));
         });
       }},
      {"POST /v1/account/password-proof",
       [](S s, R r) {
         return doubleRoutesWith(r, DoubleWire::passwordProofOf, [&](const base::Bytes& secret) {
           return doubleRoutesDone(s.account().proveCurrentPassword(r.token(), secret));
         });
       }},
      {"POST /v1/recovery/open",
       [](S s, R r) {
         return doubleRoutesWith(r, DoubleWire::recoveryOpenOf, [&](const DoubleWire::RecoveryOpenRequest& in) {
           return doubleRoutesAnswer(s.account().recoveryOpen(in.email, in.recoverySecret),
                                     DoubleWire::recoveryOpenAnswer);
         });
       }},
      {"POST /v1/recovery/complete",
       [](S s, R r) {
         return doubleRoutesWith(r, DoubleWire::recoveryCompleteOf, [&](const DoubleWire::RecoveryCompleteRequest& in) {
           return doubleRoutesAnswer(s.account().recoveryComplete(in.recoveryToken, in.password, in.device),
                                     DoubleWire::sessionAnswer);
         });
       }},
      {"POST /v1/password-reset/start",
       [](S s, R r) {
         return doubleRoutesWith(r, DoubleWire::emailOf, [&](const std::string& email) {
           return doubleRoutesAnswer(s.account().passwordResetStart(email), DoubleWire::challengeAnswer);
         });
       }},
      {"POST /v1/password-reset/complete",
       [](S s, R r) {
         return doubleRoutesWith(r, DoubleWire::resetCompleteOf, [&](const DoubleWire::ResetCompleteRequest& in) {
           return doubleRoutesDone(
               s.account().passwordResetComplete(in.challengeID, in.code, in.signInSecret, in.salt, in.kdf));
         });
       }},
      {"POST /v1/account/delete",
       [](S s, R r) {
         return doubleRoutesWith(r, DoubleWire::accountDeleteOf, [&](const DoubleWire::DeleteRequest& in) {
           return doubleRoutesDone(
               s.account().deleteAccount(r.token(), in.currentSignInSecret, in.accountSeals, in.sealedAt));
         });
       }},
      // One settings read answers both the usage and the report e-mail preference; a change names one.
      {"GET /v1/account/settings",
       [](S s, R r) {
         return doubleRoutesAnswer(s.account().accountSettings(r.token()),
                                   [](const DoubleAccounts::AccountSettings& in) {
                                     return DoubleWire::settingsAnswer(in.usageReporting, in.reportEmails);
                                   });
       }},
      {"PUT /v1/account/settings",
       [](S s, R r) {
         if (auto emails = DoubleWire::reportSettingsOf(r.body))
           return doubleRoutesAnswer(s.reports().setReportEmails(r.token(), *emails), [](bool on) {
             return marlowgate::JSONObject{{"reportEmails", on}};
           });
         return doubleRoutesWith(r, DoubleWire::accountSettingsOf, [&](bool on) {
           return doubleRoutesAnswer(s.intake().setUsageReporting(r.token(), on), DoubleWire::accountSettingsAnswer);
         });
       }},
      {"POST /v1/events",
       [](S s, R r) {
         return doubleRoutesWith(r, DoubleWire::eventsOf, [&](const EventBatch& batch) {
           return doubleRoutesAnswer(s.intake().sendEvents(r.bearerToken, batch), DoubleWire::eventsAnswer);
         });
       }},
      {"POST /v1/diagnostics",
       [](S s, R r) {
         return doubleRoutesWith(r, DoubleWire::diagnosticsOf, [&](const CrashReport& report) {
           return doubleRoutesAnswer(s.intake().postDiagnostics(report, r.bearerToken), DoubleWire::diagnosticsAnswer);
         });
       }},
      {"GET /v1/configuration",
       [](S s, R r) {
         auto answer = s.configuration(r.ifNoneMatch);
         if (!answer) return doubleRoutesFailure(answer.error());
         return std::visit(base::Overloaded{
                               [](const ConfigurationEnvelope& envelope) {
                                 return DoubleHttpAnswer{200, envelope.body, std::nullopt, "application/octet-stream"};
                               },
                               [](const ConfigurationNotModified&) {
                                 return DoubleHttpAnswer{304, {}, std::nullopt};
                               },
                               [](const ConfigurationNotPublished&) {
                                 return doubleRoutesJSON(404, {{"code", "configuration.not_published"}});
                               },
                           },
                           *answer);
       }},
  };
  return routes;
}

}  // namespace

namespace DoubleRouteAnswers {

DoubleHttpAnswer json(int status, const marlowgate::JSONObject& body) {
  return DoubleHttpAnswer{status, Wire::encode(body).value_or(base::Bytes{}), std::nullopt};
}

DoubleHttpAnswer failure(const ServiceError& error) {
  return std::visit(base::Overloaded{
                        [](const ServiceRefused& refused) {
                          auto answer = json(refused.status, {{"code", refused.code}});
                          answer.retryAfterSeconds = refused.retryAfterSeconds;
                          return answer;
                        },
                        [](const auto&) {
                          auto fault = ServiceRules::faultOnThisThread();
                          if (!fault || fault->status < 500) return json(503, {{"code", "service.unavailable"}});
                          auto answer = json(fault->status, {{"code", fault->code}});
                          answer.retryAfterSeconds = fault->retryAfter;
                          return answer;
                        },
                    },
                    error);
}

DoubleHttpAnswer unreadable() { return json(400, {{"code", "request.invalid"}}); }

DoubleHttpAnswer done(const ServiceDone& result) {
  if (!result) return failure(result.error());
  return DoubleHttpAnswer{204, {}, std::nullopt};
}

DoubleHttpAnswer bytes(ServiceResult<std::optional<base::Bytes>> result, int status) {
  if (!result) return failure(result.error());
  if (!*result) return json(404, {{"code", "storage.not_found"}});
  // Handed on as they were read: a range of a recording is megabytes.
  DoubleHttpAnswer answer{status, std::move(**result), std::nullopt};
  answer.contentType = "application/octet-stream";
  return answer;
}

}  // namespace DoubleRouteAnswers

std::optional<std::string> bearerTokenOf(const std::string& authorization) {
  constexpr std::string_view prefix = "Bearer ";
  if (!authorization.starts_with(prefix) || authorization.size() == prefix.size()) return std::nullopt;
  return authorization.substr(prefix.size());
}

namespace {

DoubleHttpAnswer doubleRoutesServed(ServiceRules& service, const DoubleHttpRequest& request) {
  const auto& routes = doubleRoutesTable();
  auto route = routes.find(request.method + " " + request.path);
  // The double logs the client's own bytes, not its re-encoding of what they were read as.
  DoubleClientBody clientBody(request.body);
  if (route != routes.end()) return route->second(service, request);
  if (auto answer = serveSharePage(request)) return std::move(*answer);
  if (auto answer = serveDoubleChangeWaitRequest(service, request)) return std::move(*answer);
  if (auto answer = serveDoubleApprovalRequest(service, request)) return std::move(*answer);
  if (auto answer = serveDoubleDataRequest(service, request)) return std::move(*answer);
  return doubleRoutesJSON(404, {{"code", "request.not_found"}});
}

}  // namespace

DoubleHttpAnswer serveDoubleRequest(ServiceRules& service, const DoubleHttpRequest& request) {
  auto answer = doubleRoutesServed(service, request);
  if (const auto date = service.answerDate())
    answer.headers.insert_or_assign("Date", ServiceClockWatch::httpDate(*date));
  return answer;
}

DoubleHttpAnswer serveDoubleRequest(ServiceRules& service, DoubleHttpRequest&& request) {
  auto taken = serveDoublePartTaken(service, request);
  if (!taken) return serveDoubleRequest(service, std::as_const(request));
  if (const auto date = service.answerDate())
    taken->headers.insert_or_assign("Date", ServiceClockWatch::httpDate(*date));
  return std::move(*taken);
}

}  // namespace tallowmere
