/*
 * Serves HTTP requests with the double: it finds the route, reads the body into a typed value,
 * calls the part of the double in charge and writes the result back as status, headers and bytes.
 * Fixed paths sit in one table; what is not found there is offered to further servers in a set
 * order, and a 404 ends the search. The shared answer writers keep refusals, outages and
 * unreadable bodies the same from route to route. The caller's address, the client's own body
 * bytes and a one-shot fault belong to the request being served, so a request must be answered on
 * the thread that started it.
 */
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
#include "core/ServiceRules/RequestPeer.hpp"
#include "core/ServiceRules/ServiceRules.hpp"
#include "core/ServiceRules/SharePage.hpp"
#include "core/ServiceRules/WebPage.hpp"

namespace tallowmere {

namespace {

using DoubleRoute = std::function<DoubleHttpAnswer(ServiceRules&, const DoubleHttpRequest&)>;

namespace A = DoubleRouteAnswers;

// Keys are the method, one space and the whole path, matched exactly. A path holding an id cannot
// be listed here and has to be handled by one of the servers tried after the table, and the same
// path under another method is another entry.
const std::map<std::string, DoubleRoute, std::less<>>& doubleRoutesTable() {
  using R = const DoubleHttpRequest&;
  using S = ServiceRules&;
  // Built once, on the first request; the language makes that first build safe when several
  // threads arrive together. Later calls just read it, so the handlers keep nothing of a request
  // and get the service and the request passed in.
  static const std::map<std::string, DoubleRoute, std::less<>> routes{
      {"POST /v1/sign-up/start",
       [](S s, R r) {
         // `with` holds the value it read and lends it to the inner function for the length of the
         // call. That function may therefore capture by reference, but must not keep the value or
         // the captures beyond its return.
         return A::with(r, DoubleWire::emailOf, [&](const std::string& email) {
           return A::answer(s.account().signUpStart(email), DoubleWire::challengeAnswer);
         });
       }},
      {"POST /v1/sign-up/resend",
       [](S s, R r) {
         return A::with(r, DoubleWire::challengeOf, [&](const base::UUID& id) {
           return A::answer(s.account().signUpResend(id), DoubleWire::challengeAnswer);
         });
       }},
      {"POST /v1/sign-up/complete",
       [](S s, R r) {
         return A::with(r, DoubleWire::signUpCompleteOf, [&](const SignUpRequest& request) {
           return A::answer(s.account().signUpComplete(request), DoubleWire::sessionAnswer);
         });
       }},
      {"POST /v1/sign-in/params",
       [](S s, R r) {
         return A::with(r, DoubleWire::emailOf, [&](const std::string& email) {
           return A::answer(s.account().signInParameters(email), DoubleWire::paramsAnswer);
         });
       }},
      {"POST /v1/sessions",
       [](S s, R r) {
         return A::with(r, DoubleWire::signInOf, [&](const SignInRequest& in) {
           return A::answer(s.account().signIn(in.email, in.signInSecret, in.device), DoubleWire::signInAnswer);
         });
       }},
      {"POST /v1/sessions/refresh",
       [](S s, R r) {
         return A::with(r, DoubleWire::refreshOf, [&](const std::string& token) {
           return A::answer(s.account().refresh(token), DoubleWire::sessionAnswer);
         });
       }},
      {"DELETE /v1/sessions/current", [](S s, R r) { return A::done(s.account().signOut(r.token())); }},
      {"GET /v1/keys", [](S s, R r) { return A::answer(s.account().keys(r.token()), DoubleWire::keysAnswer); }},
      {"PUT /v1/keys/password",
       [](S s, R r) {
         // The body is read before `token()` is asked for, so an unreadable body is answered with
         // 400 whatever token came with it. The same holds for the other routes that combine
         // `with` and a token.
         return A::with(r, DoubleWire::keysPasswordOf, [&](const DoubleWire::PasswordRequest& in) {
           return A::done(
               s.account().replacePassword(r.token(), in.password, in.recoveryToken, in.currentSignInSecret));
         });
       }},
      {"PUT /v1/keys/recovery",
       [](S s, R r) {
         return A::with(r, DoubleWire::keysRecoveryOf, [&](const NewRecoveryKey& key) {
           return A::answer(s.account().replaceRecoveryKey(r.token(), key), DoubleWire::keysRecoveryAnswer);
         });
       }},
      {"POST /v1/keys/recovery-key-copy",
       [](S s, R r) {
         return A::with(r, DoubleWire::keysRecoveryKeyCopyOf, [&](const SealedBytes& copy) {
           return A::done(s.account().storeRecoveryKeyCopy(r.token(), copy));
         });
       }},
      {"POST /v1/account/password-proof",
       [](S s, R r) {
         return A::with(r, DoubleWire::passwordProofOf, [&](const base::Bytes& secret) {
           return A::done(s.account().proveCurrentPassword(r.token(), secret));
         });
       }},
      {"POST /v1/recovery/open",
       [](S s, R r) {
         return A::with(r, DoubleWire::recoveryOpenOf, [&](const RecoveryOpenRequest& in) {
           return A::answer(s.account().recoveryOpen(in.email, in.recoverySecret), DoubleWire::recoveryOpenAnswer);
         });
       }},
      {"POST /v1/recovery/complete",
       [](S s, R r) {
         return A::with(r, DoubleWire::recoveryCompleteOf, [&](const DoubleWire::RecoveryCompleteRequest& in) {
           return A::answer(s.account().recoveryComplete(in.recoveryToken, in.password, in.device),
                            DoubleWire::sessionAnswer);
         });
       }},
      {"POST /v1/password-reset/start",
       [](S s, R r) {
         return A::with(r, DoubleWire::emailOf, [&](const std::string& email) {
           return A::answer(s.account().passwordResetStart(email), DoubleWire::challengeAnswer);
         });
       }},
      {"POST /v1/password-reset/complete",
       [](S s, R r) {
         return A::with(r, DoubleWire::resetCompleteOf, [&](const DoubleWire::ResetCompleteRequest& in) {
           return A::done(s.account().passwordResetComplete(in.challengeID, in.code, in.signInSecret, in.salt, in.kdf));
         });
       }},
      {"POST /v1/account/delete",
       [](S s, R r) {
         return A::with(r, DoubleWire::accountDeleteOf, [&](const DoubleWire::DeleteRequest& in) {
           return A::done(s.account().deleteAccount(r.token(), in.currentSignInSecret, in.accountSeals, in.sealedAt));
         });
       }},
      // One settings read answers both the usage and the report e-mail preference; a change names one.
      {"GET /v1/account/settings",
       [](S s, R r) {
         return A::answer(s.account().accountSettings(r.token()), [](const DoubleAccounts::AccountSettings& in) {
           return DoubleWire::settingsAnswer(in.usageReporting, in.reportEmails);
         });
       }},
      {"PUT /v1/account/settings",
       [](S s, R r) {
         // The report preference is tried first and, when it reads, ends the request. A body with
         // both "reportEmails" and the usage setting thus changes the report e-mails alone. When
         // it does not read, the same bytes go to the usage reader, which decides between a change
         // and a 400.
         if (auto emails = DoubleWire::reportSettingsOf(r.body))
           return A::answer(s.reports().setReportEmails(r.token(), *emails), [](bool on) {
             return marlowgate::JSONObject{{"reportEmails", on}};
           });
         return A::with(r, DoubleWire::accountSettingsOf, [&](bool on) {
           return A::answer(s.intake().setUsageReporting(r.token(), on), DoubleWire::accountSettingsAnswer);
         });
       }},
      {"POST /v1/events",
       [](S s, R r) {
         return A::with(r, DoubleWire::eventsOf, [&](const EventBatch& batch) {
           return A::answer(s.intake().sendEvents(r.bearerToken, batch), DoubleWire::eventsAnswer);
         });
       }},
      {"POST /v1/diagnostics",
       [](S s, R r) {
         return A::with(r, DoubleWire::diagnosticsOf, [&](const CrashReport& report) {
           return A::answer(s.intake().postDiagnostics(report, r.bearerToken), DoubleWire::diagnosticsAnswer);
         });
       }},
      {"GET /v1/configuration",
       [](S s, R r) {
         // The result has two levels: an error goes to `failure`, while a success is one of three
         // outcomes, each with its own status. `std::visit` needs a branch for each of them, so a
         // fourth outcome would not compile until it is handled here.
         auto answer = s.configuration(r.ifNoneMatch);
         if (!answer) return A::failure(answer.error());
         return std::visit(base::Overloaded{
                               [](const ConfigurationEnvelope& envelope) {
                                 // The envelope's bytes go out as they are, not through `json`,
                                 // which would encode them anew; hence the content type is named
                                 // here.
                                 return DoubleHttpAnswer{200, envelope.body, std::nullopt, "application/octet-stream"};
                               },
                               [](const ConfigurationNotModified&) {
                                 // HTTP allows no body with a 304; the client goes on using the
                                 // copy its `ifNoneMatch` value stands for.
                                 return DoubleHttpAnswer{304, {}, std::nullopt};
                               },
                               [](const ConfigurationNotPublished&) {
                                 // A successful call that still answers 404. Its code sets it
                                 // apart from "request.not_found", which means that the route does
                                 // not exist.
                                 return A::json(404, {{"code", "configuration.not_published"}});
                               },
                           },
                           *answer);
       }},
  };
  return routes;
}

}  // namespace

namespace DoubleRouteAnswers {

// If the object cannot be encoded, the answer keeps its status and goes out with an empty body.
DoubleHttpAnswer json(int status, const marlowgate::JSONObject& body) {
  return DoubleHttpAnswer{status, Wire::encode(body).value_or(base::Bytes{}), std::nullopt};
}

// A refusal is the double's own decision and passes its status, code and retry time through
// unchanged. The generic branch takes whatever other kinds `ServiceError` has, so a new kind would
// be answered as an outage without a compile error.
DoubleHttpAnswer failure(const ServiceError& error) {
  return std::visit(base::Overloaded{
                        [](const ServiceRefused& refused) {
                          auto answer = json(refused.status, {{"code", refused.code}});
                          answer.retryAfterSeconds = refused.retryAfterSeconds;
                          return answer;
                        },
                        [](const auto&) {
                          // The fault is looked up for the current thread, so this has to run on
                          // the thread that made the failed call.
                          auto fault = ServiceRules::faultOnThisThread();
                          // A fault counts here just from status 500 up. One with 502 is answered
                          // as 502 with its own code and retry time; one with 429, or no fault at
                          // all, becomes a plain 503 "service.unavailable".
                          if (!fault || fault->status < 500) return json(503, {{"code", "service.unavailable"}});
                          auto answer = json(fault->status, {{"code", fault->code}});
                          answer.retryAfterSeconds = fault->retryAfter;
                          return answer;
                        },
                    },
                    error);
}

DoubleHttpAnswer unreadable() { return json(400, {{"code", "request.invalid"}}); }

DoubleHttpAnswer notFound() { return json(404, {{"code", "request.not_found"}}); }

// Success carries nothing to write, so it is a 204 with an empty body rather than an empty JSON
// object.
DoubleHttpAnswer done(const ServiceDone& result) {
  if (!result) return failure(result.error());
  return DoubleHttpAnswer{204, {}, std::nullopt};
}

// Taken by value so that the bytes can be moved out of the result. The error is tested first, then
// the inner optional, since reading through either while empty is not allowed. `status` applies
// when there are bytes: a caller that passes 206 still gets a 404 for none.
DoubleHttpAnswer bytes(ServiceResult<std::optional<base::Bytes>> result, int status) {
  if (!result) return failure(result.error());
  if (!*result) return json(404, {{"code", "storage.not_found"}});
  // Handed on as they were read: a range of a recording is megabytes.
  DoubleHttpAnswer answer{status, std::move(**result), std::nullopt};
  answer.contentType = "application/octet-stream";
  return answer;
}

}  // namespace DoubleRouteAnswers

// The header must start with the prefix exactly as written and have something after it. "Bearer
// abc" gives "abc"; "Bearer " alone, an empty header and "Basic abc" give nothing. What follows
// the prefix is not checked here.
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
  // The handler runs while `clientBody` is still alive, as do the servers below; it ends when this
  // function returns, so it has to stay a named local declared before them.
  if (route != routes.end()) return route->second(service, request);
  // From here an empty optional passes the request on, and the first server with an answer ends
  // the search. Where two of them could answer the same request, this order decides which one
  // does.
  if (auto answer = serveSharePage(request)) return std::move(*answer);
  if (auto answer = serveWebPage(request)) return std::move(*answer);
  if (auto answer = serveWebReadingRequest(service, request)) return std::move(*answer);
  if (auto answer = serveDoubleChangeWaitRequest(service, request)) return std::move(*answer);
  if (auto answer = serveDoubleApprovalRequest(service, request)) return std::move(*answer);
  if (auto answer = serveDoubleDataRequest(service, request)) return std::move(*answer);
  return A::notFound();
}

}  // namespace

// `peer` is named so that it lasts until the answer is complete; an unnamed temporary would end on
// its own line, before the route runs.
DoubleHttpAnswer serveDoubleRequest(ServiceRules& service, const DoubleHttpRequest& request) {
  const RequestPeer::Serving peer(request.peerAddress);
  auto answer = doubleRoutesServed(service, request);
  // Asked for after the route has run and applied to refusals and 404s as well. `insert_or_assign`
  // replaces a "Date" that the route may have set, and with no date from the service the headers
  // stay as they are.
  if (const auto date = service.answerDate())
    answer.headers.insert_or_assign("Date", ServiceClockWatch::httpDate(*date));
  return answer;
}

// Chosen when the caller gives the request away, which lets `serveDoublePartTaken` work on it
// without the const the other overload imposes. An empty result means the request was not handled
// there, and it then takes the ordinary path. That path reads method, path and body again, so the
// request must still be whole when nothing is returned.
DoubleHttpAnswer serveDoubleRequest(ServiceRules& service, DoubleHttpRequest&& request) {
  const RequestPeer::Serving peer(request.peerAddress);
  auto taken = serveDoublePartTaken(service, request);
  if (!taken) return serveDoubleRequest(service, std::as_const(request));
  // A part handled above does not pass through the other overload, so its "Date" is set here; an
  // ordinary request already got it there.
  if (const auto date = service.answerDate())
    taken->headers.insert_or_assign("Date", ServiceClockWatch::httpDate(*date));
  return std::move(*taken);
}

}  // namespace tallowmere
