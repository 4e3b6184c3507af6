/*
 * Turns an HTTP request into a call on the service rules and the result back into an HTTP answer.
 * A request is first looked up by method and path in a fixed table, whose entries read the body,
 * call one part of the service and write its result through the RulesRouteAnswers helpers.
 * Requests outside the table are offered to a chain of handlers, and one that nobody takes gets a
 * 404. The serveRulesRequest overloads wrap this: they hold the peer's address in scope while the
 * service runs and stamp the Date header last.
 */
#include "core/ServiceRules/RulesRoutes.hpp"

#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesReportsWire.hpp"
#include "core/ServiceRules/RulesRouteAnswers.hpp"

#include <functional>
#include <map>
#include <utility>
#include <variant>

#include "base/Overloaded.hpp"
#include "core/Service/ServiceClockWatch.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/RequestPeer.hpp"
#include "core/ServiceRules/RulesClientBody.hpp"
#include "core/ServiceRules/RulesWire.hpp"
#include "core/ServiceRules/ServiceRules.hpp"
#include "core/ServiceRules/SharePage.hpp"
#include "core/ServiceRules/WebPage.hpp"

namespace tallowmere {

namespace {

using RulesRoute = std::function<RulesHttpAnswer(ServiceRules&, const RulesHttpRequest&)>;

namespace A = RulesRouteAnswers;

const std::map<std::string, RulesRoute, std::less<>>& rulesRoutesTable() {
  using R = const RulesHttpRequest&;
  using S = ServiceRules&;
  // Built once, on the first request, and only read afterwards. The lambdas capture nothing at
  // this level, so one table serves whichever ServiceRules is passed in. Keys must match the
  // lookup's form exactly: upper-case method, one space, then the path.
  static const std::map<std::string, RulesRoute, std::less<>> routes{
      {"POST /v1/sign-up/start",
       [](S s, R r) {
         // The pattern of the routes with a body: the reader runs first, and a body it rejects is
         // answered 400 without the service being called. The inner lambda may capture by
         // reference because A::with calls it before returning.
         return A::with(r, RulesWire::emailOf, [&](const std::string& email) {
           return A::answer(s.account().signUpStart(email), RulesWire::challengeAnswer);
         });
       }},
      {"POST /v1/sign-up/resend",
       [](S s, R r) {
         return A::with(r, RulesWire::challengeOf, [&](const base::UUID& id) {
           return A::answer(s.account().signUpResend(id), RulesWire::challengeAnswer);
         });
       }},
      {"POST /v1/sign-up/complete",
       [](S s, R r) {
         return A::with(r, RulesWire::signUpCompleteOf, [&](const SignUpRequest& request) {
           return A::answer(s.account().signUpComplete(request), RulesWire::sessionAnswer);
         });
       }},
      {"POST /v1/sign-in/params",
       [](S s, R r) {
         return A::with(r, RulesWire::emailOf, [&](const std::string& email) {
           return A::answer(s.account().signInParameters(email), RulesWire::paramsAnswer);
         });
       }},
      {"POST /v1/sessions",
       [](S s, R r) {
         return A::with(r, RulesWire::signInOf, [&](const SignInRequest& in) {
           return A::answer(s.account().signIn(in.email, in.signInSecret, in.device), RulesWire::signInAnswer);
         });
       }},
      {"POST /v1/sessions/refresh",
       [](S s, R r) {
         // The token to refresh comes from the body; the Authorization header plays no part in
         // this route.
         return A::with(r, RulesWire::refreshOf, [&](const std::string& token) {
           return A::answer(s.account().refresh(token), RulesWire::sessionAnswer);
         });
       }},
      {"DELETE /v1/sessions/current", [](S s, R r) { return A::done(s.account().signOut(r.token())); }},
      {"GET /v1/keys", [](S s, R r) { return A::answer(s.account().keys(r.token()), RulesWire::keysAnswer); }},
      {"PUT /v1/keys/password",
       [](S s, R r) {
         return A::with(r, RulesWire::keysPasswordOf, [&](const PasswordRequest& in) {
           return A::done(
               s.account().replacePassword(r.token(), in.password, in.recoveryToken, in.currentSignInSecret));
         });
       }},
      {"PUT /v1/keys/recovery",
       [](S s, R r) {
         return A::with(r, RulesWire::keysRecoveryOf, [&](const NewRecoveryKey& key) {
           return A::answer(s.account().replaceRecoveryKey(r.token(), key), RulesWire::keysRecoveryAnswer);
         });
       }},
      {"POST /v1/keys/recovery-key-copy",
       [](S s, R r) {
         return A::with(r, RulesWire::keysRecoveryKeyCopyOf, [&](const SealedBytes& copy) {
           return A::done(s.account().storeRecoveryKeyCopy(r.token(), copy));
         });
       }},
      {"POST /v1/account/password-proof",
       [](S s, R r) {
         return A::with(r, RulesWire::passwordProofOf, [&](const base::Bytes& secret) {
           return A::done(s.account().proveCurrentPassword(r.token(), secret));
         });
       }},
      {"POST /v1/recovery/open",
       [](S s, R r) {
         return A::with(r, RulesWire::recoveryOpenOf, [&](const RecoveryOpenRequest& in) {
           return A::answer(s.account().recoveryOpen(in.email, in.recoverySecret), RulesWire::recoveryOpenAnswer);
         });
       }},
      {"POST /v1/recovery/complete",
       [](S s, R r) {
         return A::with(r, RulesWire::recoveryCompleteOf, [&](const RecoveryCompleteRequest& in) {
           // The recovery token in the body stands in for a session here, and a success hands back
           // a new session.
           return A::answer(s.account().recoveryComplete(in.recoveryToken, in.password, in.device),
                            RulesWire::sessionAnswer);
         });
       }},
      {"POST /v1/password-reset/start",
       [](S s, R r) {
         return A::with(r, RulesWire::emailOf, [&](const std::string& email) {
           return A::answer(s.account().passwordResetStart(email), RulesWire::challengeAnswer);
         });
       }},
      {"POST /v1/password-reset/complete",
       [](S s, R r) {
         return A::with(r, RulesWire::resetCompleteOf, [&](const ResetCompleteRequest& in) {
           // Unlike completing a recovery, a completed reset answers 204 with no session, so the
           // client still has to sign in.
           return A::done(s.account().passwordResetComplete(in.challengeID, in.code, in.signInSecret, in.salt, in.kdf));
         });
       }},
      {"POST /v1/account/delete",
       [](S s, R r) {
         return A::with(r, RulesWire::accountDeleteOf, [&](const AccountDeleteRequest& in) {
           return A::done(s.account().deleteAccount(r.token(), in.currentSignInSecret, in.accountSeals, in.sealedAt));
         });
       }},
      // One settings read answers both the usage and the report e-mail preference; a change names one.
      {"GET /v1/account/settings",
       [](S s, R r) {
         return A::answer(s.account().accountSettings(r.token()), [](const RulesAccounts::AccountSettings& in) {
           return RulesWire::settingsAnswer(in.usageReporting, in.reportEmails);
         });
       }},
      {"PUT /v1/account/settings",
       [](S s, R r) {
         // The e-mail preference is tried first because both kinds of change share this route. A
         // body that yields none falls through to the usage reader below, and only when that fails
         // too is the request answered 400. Once a preference is found, the usage setting is not
         // looked at.
         if (auto emails = RulesWire::reportSettingsOf(r.body))
           return A::answer(s.reports().setReportEmails(r.token(), *emails), [](bool on) {
             return marlowgate::JSONObject{{"reportEmails", on}};
           });
         // The body is read a second time from the start, which works because the first reader
         // only viewed the bytes.
         return A::with(r, RulesWire::accountSettingsOf, [&](bool on) {
           return A::answer(s.intake().setUsageReporting(r.token(), on), RulesWire::accountSettingsAnswer);
         });
       }},
      {"POST /v1/events",
       [](S s, R r) {
         return A::with(r, RulesWire::eventsOf, [&](const EventBatch& batch) {
           // Passes the optional token itself rather than token(), so the service can tell a
           // request without a token from one with an empty token. The diagnostics route does the
           // same.
           return A::answer(s.intake().sendEvents(r.bearerToken, batch), RulesWire::eventsAnswer);
         });
       }},
      {"POST /v1/diagnostics",
       [](S s, R r) {
         return A::with(r, RulesWire::diagnosticsOf, [&](const CrashReport& report) {
           return A::answer(s.intake().postDiagnostics(report, r.bearerToken), RulesWire::diagnosticsAnswer);
         });
       }},
      {"GET /v1/configuration",
       [](S s, R r) {
         // Three outcomes count as success and need different statuses, so A::answer, which always
         // writes 200, does not fit. A new envelope goes out as raw bytes with 200, an unchanged
         // one as 304 with an empty body, and an unpublished one as 404 with its own code.
         auto answer = s.configuration(r.ifNoneMatch);
         if (!answer) return A::failure(answer.error());
         return std::visit(base::Overloaded{
                               [](const ConfigurationEnvelope& envelope) {
                                 // The envelope's bytes are passed through without JSON encoding,
                                 // hence the content type that replaces the default.
                                 return RulesHttpAnswer{200, envelope.body, std::nullopt, "application/octet-stream"};
                               },
                               [](const ConfigurationNotModified&) {
                                 return RulesHttpAnswer{304, {}, std::nullopt};
                               },
                               [](const ConfigurationNotPublished&) {
                                 return A::json(404, {{"code", "configuration.not_published"}});
                               },
                           },
                           *answer);
       }},
  };
  return routes;
}

}  // namespace

namespace RulesRouteAnswers {

RulesHttpAnswer json(int status, const marlowgate::JSONObject& body) {
  // If encoding fails, the answer keeps its status and goes out with an empty body.
  return RulesHttpAnswer{status, Wire::encode(body).value_or(base::Bytes{}), std::nullopt};
}

RulesHttpAnswer failure(const ServiceError& error) {
  // Only ServiceRefused carries a status and code of its own; the generic lambda catches the other
  // kinds of error and treats them as an outage.
  return std::visit(base::Overloaded{
                        [](const ServiceRefused& refused) {
                          auto answer = json(refused.status, {{"code", refused.code}});
                          answer.retryAfterSeconds = refused.retryAfterSeconds;
                          return answer;
                        },
                        [](const auto&) {
                          // The fault is looked up per thread, so this must run on the thread that
                          // made the service call. Elsewhere the fault would not be found and the
                          // plain 503 would be written.
                          auto fault = ServiceRules::faultOnThisThread();
                          // Only a fault of 500 or above shapes an outage's answer. One with
                          // status 502 is answered as 502 with its own code and wait, while one
                          // with status 429 is passed over and gives 503 "service.unavailable".
                          if (!fault || fault->status < 500) return json(503, {{"code", "service.unavailable"}});
                          auto answer = json(fault->status, {{"code", fault->code}});
                          answer.retryAfterSeconds = fault->retryAfter;
                          return answer;
                        },
                    },
                    error);
}

RulesHttpAnswer unreadable() { return json(400, {{"code", "request.invalid"}}); }

RulesHttpAnswer notFound() { return json(404, {{"code", "request.not_found"}}); }

RulesHttpAnswer done(const ServiceDone& result) {
  if (!result) return failure(result.error());
  // Success has nothing to tell, so it is a 204 with an empty body.
  return RulesHttpAnswer{204, {}, std::nullopt};
}

RulesHttpAnswer bytes(ServiceResult<std::optional<base::Bytes>> result, int status) {
  // Two layers are unwrapped in order: a failed call becomes its error answer, and a call that
  // succeeded but found nothing becomes 404. Only then may the bytes be moved out, which is why
  // the result is taken by value.
  if (!result) return failure(result.error());
  if (!*result) return json(404, {{"code", "storage.not_found"}});
  // Handed on as they were read: a range of a recording is megabytes.
  RulesHttpAnswer answer{status, std::move(**result), std::nullopt};
  answer.contentType = "application/octet-stream";
  return answer;
}

}  // namespace RulesRouteAnswers

std::optional<std::string> bearerTokenOf(const std::string& authorization) {
  constexpr std::string_view prefix = "Bearer ";
  // The match is exact, including case and the single space. "Bearer " alone is refused by the
  // size check, so a returned token is never empty; "Bearer abc" has 10 characters, and cutting
  // the first 7 leaves "abc".
  if (!authorization.starts_with(prefix) || authorization.size() == prefix.size()) return std::nullopt;
  return authorization.substr(prefix.size());
}

namespace {

RulesHttpAnswer rulesRoutesServed(ServiceRules& service, const RulesHttpRequest& request) {
  const auto& routes = rulesRoutesTable();
  // Method "GET" and path "/v1/keys" make the key "GET /v1/keys". The match covers the whole path,
  // so a route with an id in its path cannot live in the table and belongs to a handler below.
  auto route = routes.find(request.method + " " + request.path);
  // The double logs the client's own bytes, not its re-encoding of what they were read as.
  RulesClientBody clientBody(request.body);
  // The table goes first, so a handler never sees a request that has an entry there. After it the
  // first handler to return an answer ends the chain, so a handler must return none for requests
  // that are not its own. clientBody stays in scope throughout, covering whichever call is made.
  if (route != routes.end()) return route->second(service, request);
  if (auto answer = serveSharePage(request)) return std::move(*answer);
  if (auto answer = serveWebPage(request)) return std::move(*answer);
  if (auto answer = serveWebReadingRequest(service, request)) return std::move(*answer);
  if (auto answer = serveRulesChangeWaitRequest(service, request)) return std::move(*answer);
  if (auto answer = serveRulesApprovalRequest(service, request)) return std::move(*answer);
  if (auto answer = serveRulesDataRequest(service, request)) return std::move(*answer);
  return A::notFound();
}

}  // namespace

RulesHttpAnswer serveRulesRequest(ServiceRules& service, const RulesHttpRequest& request) {
  // Needs its name: an unnamed temporary would end with this statement, before the service is
  // called.
  const RequestPeer::Serving peer(request.peerAddress);
  auto answer = rulesRoutesServed(service, request);
  // Set after the answer is complete and replacing any Date already there, so refusals and 404s
  // carry it too. Without an answer date the headers stay as they are.
  if (const auto date = service.answerDate())
    answer.headers.insert_or_assign("Date", ServiceClockWatch::httpDate(*date));
  return answer;
}

RulesHttpAnswer serveRulesRequest(ServiceRules& service, RulesHttpRequest&& request) {
  const RequestPeer::Serving peer(request.peerAddress);
  // Gets the request as mutable so that it can move the body out. When it returns none the same
  // request is served below, so it must leave the request intact in that case.
  auto taken = serveRulesBodyTaken(service, request);
  // The other overload stamps the Date itself, so its answer is returned as it is. Only an answer
  // to a taken body needs the stamp below.
  if (!taken) return serveRulesRequest(service, std::as_const(request));
  if (const auto date = service.answerDate())
    taken->headers.insert_or_assign("Date", ServiceClockWatch::httpDate(*date));
  return std::move(*taken);
}

}  // namespace tallowmere
