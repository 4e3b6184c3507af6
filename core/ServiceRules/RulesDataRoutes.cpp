// The loopback front's routes of the data side: paths that carry ids, the change feed's query, and
// the storage addresses the double signs on the front ("/storage/<token>").

#include <charconv>
#include <limits>
#include <string_view>
#include <utility>
#include <vector>

#include "base/EnumText.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/RulesObjects.hpp"
#include "core/ServiceRules/RulesObjectsWire.hpp"
#include "core/ServiceRules/RulesReportsWire.hpp"
#include "core/ServiceRules/RulesRouteAnswers.hpp"
#include "core/ServiceRules/RulesRoutes.hpp"
#include "core/ServiceRules/RulesSharesWire.hpp"
#include "core/ServiceRules/RulesWire.hpp"
#include "core/ServiceRules/ServiceRules.hpp"

namespace tallowmere {

namespace {

namespace A = RulesRouteAnswers;

// Splits after the leading slash and keeps empty pieces: "/v1/changes" gives "v1" and "changes",
// "/v1/" gives "v1" and an empty one, and a path without a leading slash gives no segments. The
// pieces are views into the path, so the request must outlive them.
std::vector<std::string_view> dataRoutesSegments(std::string_view path) {
  std::vector<std::string_view> segments;
  if (!path.starts_with('/')) return segments;
  path.remove_prefix(1);
  while (true) {
    const auto slash = path.find('/');
    segments.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return segments;
}

// Text left over after the digits, an empty text and a value beyond 64 bits all give none, so
// callers treat a malformed number like a missing one.
std::optional<std::int64_t> dataRoutesInteger(std::string_view text) {
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// "bytes=<first>-<last>" → the half-open range; none for any other form.
std::optional<ByteRange> dataRoutesRange(std::string_view header) {
  constexpr std::string_view prefix = "bytes=";
  if (!header.starts_with(prefix)) return std::nullopt;
  header.remove_prefix(prefix.size());
  const auto dash = header.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  auto first = dataRoutesInteger(header.substr(0, dash)), last = dataRoutesInteger(header.substr(dash + 1));
  // The header's last byte is inclusive, so "bytes=0-99" becomes 0 up to 100. The largest integer
  // is refused because adding one to it would overflow. Open forms such as "bytes=5-" and
  // "bytes=-5" fail too, as one side is empty.
  if (!first || !last || *first < 0 || *last < *first || *last == std::numeric_limits<std::int64_t>::max())
    return std::nullopt;
  return ByteRange{*first, *last + 1};
}

// Serves one object, whose kind and id the caller has already read from the path. `rest` is the
// segment after the id, empty when there is none, and it picks the action together with the
// method.
RulesHttpAnswer dataRoutesObject(ServiceRules& service, const RulesHttpRequest& request, SyncObjectKind kind,
                                 const base::UUID& id, std::string_view rest) {
  const std::string token = request.token();
  if (request.method == "POST" && rest == "uploads") {
    const auto body = Wire::objectOf(request.body);
    if (!body) return A::unreadable();
    // Both sorts of upload start on this one route, and the body decides between them: one that
    // declares a part size opens a recording upload in parts, any other a single-body upload. The
    // test has to come before the parsing, since each sort has its own parser and answer.
    if (RulesWire::declaresPartSize(*body)) {
      auto upload = RulesWire::recordingUploadStartOf(*body, kind, id);
      if (!upload) return A::unreadable();
      return A::answer(service.recordings().openRecordingUpload(token, *upload),
                       [](const RulesObjects::OpenedRecording& opened) {
                         return RulesWire::recordingUploadAnswer(opened.uploadID, opened.expiresAt);
                       });
    }
    auto upload = RulesWire::uploadStartOf(*body, kind, id);
    if (!upload) return A::unreadable();
    return A::answer(service.objects().openUpload(token, *upload), [](const RulesObjects::OpenedUpload& opened) {
      return RulesWire::uploadAnswer(opened.started, opened.expiresAt);
    });
  }
  if (request.method == "PUT" && rest == "deletion-seal")
    return A::with(request, RulesWire::deletionSealOf, [&](const DeletionSealRequest& in) {
      return A::answer(service.objects().sealDeletion(token, kind, id, in.seal, in.deletedAt),
                       RulesWire::revisionAnswer);
    });
  if (request.method == "GET" && rest.empty())
    return A::answer(service.objects().object(token, kind, id), RulesWire::rowAnswer);
  if (request.method == "DELETE" && rest.empty())
    return A::with(request, RulesWire::tombstoneOf, [&](const TombstoneRequest& in) {
      return A::answer(service.objects().tombstone(token, kind, id, in.recordID, in.baseRevision, in.deletedAt, in.seal,
                                                   in.shareSeals),
                       RulesWire::revisionAnswer);
    });
  return A::notFound();
}

// The path names an upload by id alone, without saying which sort it is. Commit goes to the
// objects side, while signing part addresses, listing the parts and aborting go to the recordings
// side.
RulesHttpAnswer dataRoutesUpload(ServiceRules& service, const RulesHttpRequest& request, const base::UUID& id,
                                 std::string_view rest) {
  const std::string token = request.token();
  if (request.method == "POST" && rest == "commit")
    return A::answer(service.objects().commitUpload(token, id), RulesWire::revisionAnswer);
  if (request.method == "POST" && rest == "parts")
    return A::with(request, RulesWire::partRangeOf, [&](const PartRange& in) {
      return A::answer(service.recordings().partAddresses(token, id, in.from, in.to), RulesWire::partAddressesAnswer);
    });
  if (request.method == "GET" && rest.empty())
    return A::answer(service.recordings().uploadedParts(token, id), RulesWire::uploadedPartsAnswer);
  if (request.method == "DELETE" && rest.empty()) return A::done(service.recordings().abortUpload(token, id));
  return A::notFound();
}

// Shared by the storage PUT routes, whether the body was copied or moved in: success is a 200 with
// an empty body, and a failure keeps the service's own error.
RulesHttpAnswer dataRoutesStored(const ServiceDone& put) {
  if (!put) return A::failure(put.error());
  return RulesHttpAnswer{200, {}, std::nullopt, "application/json"};
}

// Serves a signed storage address. No access token is passed on here; the address rebuilt from the
// path's token is what the service goes by. For a PUT the token also tells whether the body is a
// recording part or a whole object.
RulesHttpAnswer dataRoutesStorage(ServiceRules& service, const RulesHttpRequest& request, std::string_view token) {
  const std::string address = service.storageAddress(token);
  if (request.method == "PUT") {
    return dataRoutesStored(service.objects().isPartToken(token) ? service.recordings().putPart(request.body, address)
                                                                 : service.objects().putObject(request.body, address));
  }
  if (request.method != "GET") return A::notFound();
  if (!request.range) return A::bytes(service.objects().getObject(address));
  auto range = dataRoutesRange(*request.range);
  // Answers 416 for a header that cannot be read as a range. One that reads well but reaches past
  // the stored bytes is left to `getRange`, and a range that is served carries 206.
  if (!range) return A::json(416, {{"code", "storage.range"}});
  return A::bytes(service.recordings().getRange(address, *range), 206);
}

// `rest` holds the segments after the report's id, so its length tells the routes apart: none for
// the report itself, one for its messages, seen mark or transcript, three for completing an
// attachment.
RulesHttpAnswer dataRoutesReport(ServiceRules& service, const RulesHttpRequest& request, const base::UUID& id,
                                 const std::vector<std::string_view>& rest) {
  const std::string token = request.token();
  // An empty view stands in when nothing follows the id, because reading the first element of an
  // empty vector would be undefined.
  const std::string_view what = rest.empty() ? std::string_view() : rest[0];
  if (rest.empty() && request.method == "GET")
    return A::answer(service.reports().report(token, id), RulesWire::reportDetailAnswer);
  if (rest.empty() && request.method == "DELETE") return A::done(service.reports().withdrawReport(token, id));
  if (rest.size() == 1 && what == "messages" && request.method == "GET") {
    // Here `before` is a message id and is required, unlike the list of reports, where it is an
    // optional moment.
    auto before = request.query.contains("before") ? Wire::id(request.query.at("before")) : std::nullopt;
    if (!before) return A::unreadable();
    return A::answer(service.reports().reportMessages(token, id, *before), RulesWire::reportMessagesAnswer);
  }
  if (rest.size() == 1 && what == "messages" && request.method == "POST")
    return A::with(request, RulesWire::reportNewMessageOf, [&](const ReportNewMessage& in) {
      return A::answer(service.reports().addReportMessage(token, id, in.clientID, in.body),
                       RulesWire::reportMessageAnswer);
    });
  if (rest.size() == 1 && what == "seen" && request.method == "POST")
    return A::done(service.reports().markReportSeen(token, id));
  if (rest.size() == 1 && what == "transcript" && request.method == "PUT")
    return A::with(request, RulesWire::reportTranscriptOf, [&](const std::optional<std::string>& text) {
      return A::done(service.reports().putReportTranscript(token, id, text));
    });
  if (rest.size() == 3 && what == "attachments" && rest[2] == "complete" && request.method == "POST") {
    auto attachment = Wire::id(rest[1]);
    // An id that cannot be read from the path counts as an unknown route and gives not found; a
    // bad query value gives unreadable.
    if (!attachment) return A::notFound();
    return A::done(service.reports().completeReportAttachment(token, id, *attachment));
  }
  return A::notFound();
}

std::optional<RulesHttpAnswer> dataRoutesReports(ServiceRules& service, const RulesHttpRequest& request,
                                                 const std::vector<std::string_view>& segments) {
  const std::string token = request.token();
  if (segments.size() == 2 && request.method == "POST")
    return A::with(request, RulesWire::reportBodyOf, [&](const ReportRequest& in) {
      return A::answer(service.reports().createReport(token, in), RulesWire::reportCreatedAnswer);
    });
  if (segments.size() == 2 && request.method == "GET") {
    std::optional<ReportMoment> before;
    // Leaving `before` out asks for the list without a bound, but a value that does not parse is
    // refused rather than treated as left out.
    if (request.query.contains("before")) {
      before = Wire::moment(request.query.at("before"));
      if (!before) return A::unreadable();
    }
    return A::answer(service.reports().reports(token, before), RulesWire::reportListAnswer);
  }
  // Has to stand before the id is read, or "unseen" would be taken for a report id and answered
  // with not found.
  if (segments.size() == 3 && segments[2] == "unseen" && request.method == "GET")
    return A::answer(service.reports().unseenReports(token), RulesWire::unseenReportsAnswer);
  if (segments.size() < 3) return std::nullopt;
  auto id = Wire::id(segments[2]);
  if (!id) return A::notFound();
  // Passes on what follows the id: for "/v1/reports/<id>/attachments/<attachment>/complete" that
  // is three segments out of six.
  return dataRoutesReport(service, request, *id, std::vector(segments.begin() + 3, segments.end()));
}

// Report uploads ("<report id>/<attachment id>") and reads ("read/<token>") on the front.
RulesHttpAnswer dataRoutesReportStorage(ServiceRules& service, const RulesHttpRequest& request, std::string_view first,
                                        std::string_view second) {
  // The path was split at its slashes, so the two pieces are joined again to rebuild the address
  // the service knows. A PUT uses it as an upload address; a GET is served when the first piece is
  // "read", with the largest integer as its size limit so that the front adds no limit of its own.
  const std::string address = service.reportStorageAddress(std::string(first) + "/" + std::string(second));
  if (request.method == "PUT") {
    auto put = service.reports().putReportAttachment(request.body, ReportCreated::Upload{address, {}});
    if (!put) return A::failure(put.error());
    return RulesHttpAnswer{200, {}, std::nullopt, "application/json"};
  }
  if (request.method == "GET" && first == "read")
    return A::bytes(service.reports().reportAttachment(address, std::numeric_limits<std::int64_t>::max()));
  return A::notFound();
}

// Turns the front's request back into a transport request and sends it through the service, so the
// answer is whatever `send` gives. The path is added to the base address without a slash between
// them. An outcome that is not a reply has no status to pass on and becomes a 503.
RulesHttpAnswer dataRoutesTranscription(ServiceRules& service, const RulesHttpRequest& request) {
  const std::string address = service.transcriptionBaseURL().value_or("") + "v1/transcriptions";
  TransportRequest sent{request.body, "", address, request.token(), {}};
  auto outcome = service.send(sent, {}, {});
  const auto* reply = std::get_if<TransportReply>(&outcome);
  if (!reply) return A::json(503, {{"code", "service.unavailable"}});
  RulesHttpAnswer answer{reply->status, reply->body, std::nullopt, "application/json", {}};
  for (const auto& [name, value] : reply->headers) {
    // The content type is already set on the answer, so it is not repeated among the headers.
    // Retry-After has a numeric field of its own; a value that is not a whole integer, such as a
    // date, leaves that field empty.
    if (name == "Content-Type") continue;
    if (name == "Retry-After")
      answer.retryAfterSeconds = dataRoutesInteger(value);
    else
      answer.headers.emplace(name, value);
  }
  return answer;
}

std::optional<RulesHttpAnswer> dataRoutesShares(ServiceRules& service, const RulesHttpRequest& request,
                                                const std::vector<std::string_view>& segments) {
  const std::string token = request.token();
  if (segments.size() == 2 && request.method == "POST")
    return A::with(request, RulesWire::shareCreateOf, [&](const ShareRequest& in) {
      return A::answer(service.shares().createShare(token, in), RulesWire::shareCreateAnswer);
    });
  if (segments.size() == 2 && request.method == "GET")
    return A::answer(service.shares().shares(token), RulesWire::sharesListAnswer);
  // Tested before the id is parsed, for otherwise "incoming" would fail as a share id.
  if (segments.size() == 3 && segments[2] == "incoming" && request.method == "GET")
    return A::answer(service.shares().incomingShares(token), RulesWire::incomingSharesAnswer);
  if (segments.size() < 3) return std::nullopt;
  auto id = Wire::id(segments[2]);
  if (!id) return A::notFound();
  // Stays empty for a path of three segments, so the tests on it below match paths of four.
  const std::string_view rest = segments.size() == 4 ? segments[3] : std::string_view();
  // Opening a share passes its id and no access token, unlike the other share routes.
  if (segments.size() == 3 && request.method == "GET")
    return A::answer(service.shares().share(*id), RulesWire::shareOpenedAnswer);
  if (segments.size() == 3 && request.method == "DELETE")
    return A::with(request, RulesWire::shareWithdrawOf, [&](const ShareWithdrawRequest& in) {
      return A::done(service.shares().withdrawShare(token, *id, in.keepMine, in.shareSeals));
    });
  if (rest == "commit" && request.method == "POST") {
    auto committed = service.shares().commitShare(token, *id);
    if (!committed) return A::failure(committed.error());
    // The time in the answer is read from the service's clock after the commit has succeeded; it
    // is not taken from the commit's result.
    return A::json(200, RulesWire::shareCommitAnswer(service.currentTime()));
  }
  if (rest == "claim" && request.method == "POST")
    return A::with(request, RulesWire::shareClaimOf, [&](const ShareClaimRequest& in) {
      return A::answer(
          service.shares().claimShare(token, *id, in.recordID, in.answer, in.receipt, in.claimToken, in.agreeProof),
          RulesWire::shareClaimAnswer);
    });
  return A::notFound();
}

}  // namespace

// Takes the body of a storage PUT by moving it, which spares a copy of a large upload. For any
// other request it returns none before touching the body, so that request can still be served in
// full. Once it has answered, the request's body is spent.
std::optional<RulesHttpAnswer> serveRulesBodyTaken(ServiceRules& service, RulesHttpRequest& request) {
  const auto segments = dataRoutesSegments(request.path);
  if (request.method != "PUT" || segments.size() != 2 || segments[0] != "storage") return std::nullopt;
  // The two calls differ in what they take: an object goes in under the bare token, a part under
  // the full storage address.
  if (!service.objects().isPartToken(segments[1]))
    return dataRoutesStored(service.objects().takeObject(std::move(request.body), segments[1]));
  return dataRoutesStored(service.objects().takePart(std::move(request.body), service.storageAddress(segments[1])));
}

// Picks the route by the number of segments and their fixed words. None means that no route here
// matched, whereas a matched route with a bad id, query or body gives an answer of its own. The
// storage paths come first because they do not start with "v1".
std::optional<RulesHttpAnswer> serveRulesDataRequest(ServiceRules& service, const RulesHttpRequest& request) {
  const auto segments = dataRoutesSegments(request.path);
  // Lets a route with an optional last segment be read without a bounds check: a missing segment
  // reads as empty, and so does the one after a trailing slash.
  auto rest = [&](std::size_t from) { return segments.size() > from ? segments[from] : std::string_view(); };
  if (segments.size() == 2 && segments[0] == "storage") return dataRoutesStorage(service, request, segments[1]);
  if (segments.size() == 3 && segments[0] == "report-storage")
    return dataRoutesReportStorage(service, request, segments[1], segments[2]);
  if (segments.size() < 2 || segments[0] != "v1") return std::nullopt;
  if (segments.size() == 2 && segments[1] == "partners" && request.method == "GET")
    return A::answer(service.shares().partners(request.token()), RulesWire::partnersAnswer);
  if (segments.size() == 2 && segments[1] == "partners" && request.method == "PUT")
    return A::with(request, RulesWire::partnersWriteOf, [&](const PartnersWrite& in) {
      return A::answer(service.shares().writePartners(request.token(), in.sealed, in.baseRevision),
                       RulesWire::revisionAnswer);
    });
  if (segments.size() == 3 && segments[1] == "account" && segments[2] == "terms" && request.method == "GET")
    return A::answer(service.shares().accountTerms(request.token()), RulesWire::accountTermsAnswer);
  if (segments[1] == "sharing") {
    const std::string token = request.token();
    if (segments.size() == 2 && request.method == "GET")
      return A::answer(service.shares().sharing(token), RulesWire::agreementsAnswer);
    if (segments.size() == 3 && segments[2] == "asks" && request.method == "POST")
      return A::with(request, RulesWire::sharingAskOf, [&](const SharingAskRequest& in) {
        return A::answer(service.shares().askSharing(token, in.accountID, in.id, in.askProof, in.askedAt),
                         RulesWire::agreementAnswer);
      });
    // Four segments keep a change to an agreement apart from "asks", which has three. The word in
    // the last segment decides how the body is read, so both go to the parser. When the id and the
    // body are both bad, the id's not found wins.
    if (segments.size() == 4 && request.method == "POST") {
      auto id = Wire::id(segments[2]);
      auto change = RulesWire::sharingChangeOf(segments[3], request.body);
      if (!id) return A::notFound();
      if (!change) return A::unreadable();
      return A::answer(service.shares().changeSharing(token, *id, change->change, change->agreementSeal),
                       RulesWire::agreementAnswer);
    }
    return std::nullopt;
  }
  if (segments[1] == "shares" && segments.size() <= 4) return dataRoutesShares(service, request, segments);
  if (segments[1] == "reports" && segments.size() <= 6) return dataRoutesReports(service, request, segments);
  if (segments[1] == "transcriptions" && segments.size() == 2 && request.method == "POST")
    return dataRoutesTranscription(service, request);
  if (segments[1] == "transcriptions" && segments.size() == 3 && segments[2] == "allowance" && request.method == "GET")
    return A::answer(service.transcriptionAllowance(request.token()), RulesWire::allowanceAnswer);
  // Comes after the reports, whose paths run to six segments; the routes left below have at most
  // five.
  if (segments.size() > 5) return std::nullopt;

  if (segments[1] == "changes" && segments.size() == 2 && request.method == "GET") {
    // Both numbers must be present and whole. Their range is not checked here, so a negative one
    // reaches the service as it is. "/v1/changes/wait" has three segments and does not match.
    auto after = request.query.contains("after") ? dataRoutesInteger(request.query.at("after")) : std::nullopt;
    auto limit = request.query.contains("limit") ? dataRoutesInteger(request.query.at("limit")) : std::nullopt;
    if (!after || !limit) return A::unreadable();
    return A::answer(service.objects().changes(request.token(), *after, *limit), RulesWire::changesAnswer);
  }
  if (segments[1] == "objects" && (segments.size() == 4 || segments.size() == 5)) {
    auto kind = base::fromText<SyncObjectKind>(segments[2]);
    auto id = Wire::id(segments[3]);
    if (!kind || !id) return A::notFound();
    return dataRoutesObject(service, request, *kind, *id, rest(4));
  }
  if (segments[1] == "uploads" && (segments.size() == 3 || segments.size() == 4)) {
    auto id = Wire::id(segments[2]);
    if (!id) return A::notFound();
    return dataRoutesUpload(service, request, *id, rest(3));
  }
  return std::nullopt;
}

}  // namespace tallowmere
