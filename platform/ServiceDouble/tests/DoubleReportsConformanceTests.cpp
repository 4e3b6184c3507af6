// Problem reports and transcription at the double through its loopback front: the program's own
// HTTPS client and libcurl reach the same answers as in process, report attachments go up to and
// come back from the front, and a real AAC part is counted through the transcription route.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "base/Clock.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/RulesReportDesk.hpp"
#include "core/Transcription/Audio/EncodedAudioFile.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"
#include "platform/ServiceDouble/tests/FrontFixture.hpp"
#include "platform/Transcription/CurlTranscriptionTransport.hpp"

namespace tallowmere::testing {
namespace {

// Two runs of one scripted exchange, the first on an in-process double and the second through the
// front, write a line of text for each step, and the two lists must be equal. A choice of lines is
// also pinned word for word, so a mistake shared by both runs still fails. Later steps use IDs and
// addresses from earlier answers and count on the state those steps left, so their order matters.
// The second test leaves the script aside, sends a hand-built multipart body through the
// transcription transport and checks the seconds charged to the account. The fixture type signs up
// one account and keeps its token.
struct ReportsReached : FrontReached {
  std::string token;
  explicit ReportsReached(bool throughFront) : FrontReached(throughFront) {
    token = signUp("ada@example.com", "a0000000-0000-4000-8000-00000000000a", "d0000000-0000-4000-8000-00000000000d");
  }
};

// Needs a fixture nobody has used yet: the pinned lines count on one report, one unseen change and
// e-mails still off. A refused call does not stop the run; its refusal becomes the line for that
// step.
std::vector<std::string> reportsConformanceRun(ReportsReached& reached) {
  ServiceClient& client = reached.client();
  FakeService& service = *reached.service;
  const std::string& token = reached.token;
  std::vector<std::string> lines;
  // The step name in front makes a mismatch readable and keeps equal answers from different steps
  // apart when the pinned lines are looked up.
  auto note = [&](const std::string& step, std::string line) { lines.push_back(step + ": " + std::move(line)); };
  // The declared size and checksum below are computed from these bytes, and the same bytes are
  // uploaded, so the text can change without touching the request. It is plain text in spite of
  // its declared type, which lets the read step print it.
  const base::Bytes image = base::bytesOf("png bytes of a frozen window");
  // Sent twice, here and in the repeat step, so the report ID is fixed. The spaces around the text
  // are there on purpose: the list step expects them gone and the inner line break kept.
  const ReportRequest request{
      *base::UUID::fromText("c0000000-0000-4000-8000-00000000000c"),
      "  The window froze\nafter the call  ",
      7,
      "1.2.3",
      "Framework",
      "Debian 12",
      1,
      false,
      {{ReportAttachmentKind::image, "image/png", std::ssize(image), ReportChecksum::md5(image)}}};
  auto created = client.reports().createReport(token, request);
  note("create", frontLine(created, [](const ReportCreated& c) {
         return c.supportID + " " + std::to_string(c.attachments.size()) + " upload " +
                std::to_string(c.attachments[0].upload.has_value()) + " " +
                c.attachments[0].upload->headers.at("content-type");
       }));
  // When the create fails, default values stand in, so the remaining steps still run and note
  // their answers instead of reading an empty result.
  const base::UUID reportID = created ? created->id : base::UUID{};
  const base::UUID attachmentID = created ? created->attachments[0].id : base::UUID{};
  const ReportCreated::Upload upload = created ? *created->attachments[0].upload : ReportCreated::Upload{};
  // Has to come before the upload: the expected answer is 409 report.attachment_missing, and the
  // same call is made again once the bytes are up.
  note("complete before the upload",
       frontDone(client.reports().completeReportAttachment(token, reportID, attachmentID)));
  note("upload", frontDone(client.reports().putReportAttachment(image, upload)));
  // Replaces what follows the last slash of the upload address with "x" and keeps the headers, so
  // the address alone accounts for the 403 storage.refused.
  note("upload elsewhere", frontDone(client.reports().putReportAttachment(
                               image, {upload.url.substr(0, upload.url.rfind('/')) + "/x", upload.headers})));
  note("complete", frontDone(client.reports().completeReportAttachment(token, reportID, attachmentID)));
  note("transcript", frontDone(client.reports().putReportTranscript(token, reportID, std::nullopt)));
  // The same request again must give back the first report's ID, not a second report. It runs
  // after the upload and its completion, so the attachment already reads as stored: "1 stored 1".
  note("repeat", frontLine(client.reports().createReport(token, request), [&](const ReportCreated& c) {
         return std::to_string(c.id == reportID) + " stored " + std::to_string(c.attachments[0].stored);
       }));
  // The ID is random so that this cannot pass for a repeat of the first report. It never reaches a
  // line, so the two runs still compare equal. A text of nothing but a space and a line break is
  // refused with report.empty.
  note("empty", frontLine(client.reports().createReport(
                              token, ReportRequest{base::UUID::random(), " \n", 7, "1", "m", "o", 1, false, {}}),
                          [](const ReportCreated&) { return std::string(); }));

  // Made directly on the double in both runs, as the desk's side of the exchange. The steps below
  // rest on it: the unseen count of 1, the message on the page and the refused withdrawal.
  service.reports().replyToReport(reportID, "Thanks, we see it");
  auto list = client.reports().reports(token, std::nullopt);
  note("list", frontLine(list, [](const ReportList& l) {
         return std::to_string(l.reports.size()) + " unseen " + std::to_string(l.unseen) + " \"" +
                l.reports[0].firstWords.value_or("") + "\" changed " + std::to_string(l.reports[0].changed);
       }));
  auto page = client.reports().report(token, reportID);
  note("page", frontLine(page, [](const ReportDetail& d) {
         return d.supportID + " " + std::to_string(d.messages.size()) + " message, withdraw " +
                std::to_string(d.canWithdraw) + " history " + std::to_string(d.history.size()) + " readable " +
                std::to_string(d.attachments[0].url.has_value());
       }));
  const std::string readURL = page && page->attachments[0].url ? *page->attachments[0].url : "";
  note("read", frontLine(client.reports().reportAttachment(readURL, 1000),
                         [](const std::optional<base::Bytes>& b) { return b ? base::textOf(*b) : "none"; }));
  // Puts the attachment's ID in place of the last segment of the read address. The expected line
  // is "ok none": knowing the ID does not give the bytes, and the miss arrives as a successful
  // empty answer, not as a refusal.
  note("read by id", frontLine(client.reports().reportAttachment(
                                   readURL.substr(0, readURL.rfind('/') + 1) + Wire::idText(attachmentID), 1000),
                               [](const std::optional<base::Bytes>& b) { return b ? base::textOf(*b) : "none"; }));
  auto reply = client.reports().addReportMessage(
      token, reportID, *base::UUID::fromText("e0000000-0000-4000-8000-00000000000e"), "It happens daily");
  note("reply", frontLine(reply, [](const ReportMessage& m) { return m.body; }));
  // Asks with the ID of the reply just written and expects one message, the desk's earlier one, so
  // the reply itself is not on the page.
  note("older", frontLine(client.reports().reportMessages(token, reportID, reply ? reply->id : base::UUID{}),
                          [](const ReportMessagesPage& p) {
                            return std::to_string(p.messages.size()) + " " + p.messages[0].body;
                          }));
  note("unseen", frontLine(client.reports().unseenReports(token), [](const std::vector<UnseenReport>& u) {
         return std::to_string(u.size()) + (u.empty() ? "" : " " + std::string(base::toText(u[0].change)));
       }));
  // Sits between two reads of the unseen list, which goes from one entry, "reply", to none.
  note("seen", frontDone(client.reports().markReportSeen(token, reportID)));
  note("unseen after", frontLine(client.reports().unseenReports(token),
                                 [](const std::vector<UnseenReport>& u) { return std::to_string(u.size()); }));
  // Refused with report.has_reply because the desk has answered; the page step already showed this
  // as "withdraw 0".
  note("withdraw", frontDone(client.reports().withdrawReport(token, reportID)));
  note("e-mails", frontLine(client.reports().reportEmails(token), [](bool on) { return std::to_string(on); }));
  note("e-mails on",
       frontLine(client.reports().setReportEmails(token, true), [](bool on) { return std::to_string(on); }));
  note("usage", frontLine(client.intake().usageReporting(token), [](bool on) { return std::to_string(on); }));
  // Reads the setting again in a call of its own, after the change, so the 1 comes from what was
  // kept and not from the setter's answer.
  note("e-mails now", frontLine(client.reports().reportEmails(token), [](bool on) { return std::to_string(on); }));
  // Not among the pinned lines, so it is only compared between the runs. The month's end is part
  // of it, so both fixtures must answer with the same moment.
  note("allowance", frontLine(client.transcriptionAllowance(token), [](const TranscriptionAllowanceAnswer& a) {
         return std::to_string(a.usedSeconds) + "/" + std::to_string(a.capSeconds) + " until " +
                Wire::momentText(a.monthEndsAt);
       }));
  // Kept for the end, since nothing in the script turns the knob back. The token "nobody" belongs
  // to no sign-up here, yet the answer is keys.records_locked, so the lock decides first.
  service.changeKnobs([](DoubleKnobs& knobs) { knobs.reportReadsLocked = true; });
  note("locked reads",
       frontLine(client.reports().reports("nobody", std::nullopt), [](const ReportList&) { return std::string(); }));
  return lines;
}

TEST(DoubleReportsConformance, TheFrontAnswersReportsAsTheDoubleDoesInProcess) {
  ReportsReached inProcess(false), throughFront(true);
  const auto expected = reportsConformanceRun(inProcess);
  const auto served = reportsConformanceRun(throughFront);
  // Stops the test on a difference in length, because the loop below indexes both lists by the
  // size of one.
  ASSERT_EQ(served.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(served[i], expected[i]);
  // Built from the in-process run alone; the comparison above carries the pinned lines over to the
  // served run.
  const std::set<std::string> pinned(expected.begin(), expected.end());
  for (const auto* line :
       {"create: ok TM-1001 1 upload 1 image/png", "complete before the upload: 409 report.attachment_missing",
        "upload elsewhere: 403 storage.refused", "repeat: ok 1 stored 1", "empty: 400 report.empty",
        "list: ok 1 unseen 1 \"The window froze\nafter the call\" changed 1",
        "page: ok TM-1001 1 message, withdraw 0 history 1 readable 1", "read: ok png bytes of a frozen window",
        "read by id: ok none", "older: ok 1 Thanks, we see it", "unseen: ok 1 reply", "unseen after: ok 0",
        "withdraw: 409 report.has_reply", "e-mails: ok 0", "e-mails now: ok 1", "usage: ok 1",
        "locked reads: 403 keys.records_locked"})
    EXPECT_TRUE(pinned.contains(line)) << line;
}

// Encodes a quiet sine tone into a temporary file and returns the file's bytes. At 16,000 samples
// a second, 2.5 seconds make 40,000 samples; a step of 0.05 radians a sample is a tone of about
// 127 Hz.
base::Bytes reportsConformanceAACPart(double seconds) {
  // A writable array, because mkdtemp replaces the X characters in place with the name it picked.
  char pattern[] = "/tmp/tallowmere-front-XXXXXX";
  const std::filesystem::path folder = ::mkdtemp(pattern);
  auto file = EncodedAudioFile::create(folder / "part.m4a", EncodedAudioFile::Kind::aacInMPEG4, 16000, 32000);
  std::vector<float> samples(static_cast<std::size_t>(seconds * 16000));
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.2f * std::sin(static_cast<float>(i) * 0.05f);
  // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
  // value. The file must be finished before it is read back below.
  EXPECT_TRUE(file && file->append(samples) && file->finish());
  std::ifstream in(folder / "part.m4a", std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being parsed as a function
  // declaration.
  base::Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove_all(folder);
  return bytes;
}

// The transcription route through the front, with a multipart body carrying a real AAC part, sent
// by the program's own transcription transport.
TEST(DoubleReportsConformance, ARealAACPartIsTranscribedThroughTheFront) {
  ReportsReached reached(true);
  const std::string base = reached.https->transcriptionBaseURL().value_or("");
  // The route is appended to this address without a slash, so the base has to end in one.
  ASSERT_EQ(base, reached.front->address());
  // The delimiter is the boundary from the content type with two dashes in front, and the closing
  // one has two more behind it. Change the boundary in one place and the body no longer parses.
  base::Bytes body = base::bytesOf(
      "--Tallowmere-1\r\nContent-Disposition: form-data; name=\"file\"; filename=\"part.m4a\"\r\n"
      "Content-Type: audio/mp4\r\n\r\n");
  const base::Bytes part = reportsConformanceAACPart(2.5);
  body.insert(body.end(), part.begin(), part.end());
  const base::Bytes tail = base::bytesOf("\r\n--Tallowmere-1--\r\n");
  body.insert(body.end(), tail.begin(), tail.end());

  platform::CurlSettings settings;
  // The front's certificate is named as an authority so that the transport's TLS check accepts the
  // loopback connection.
  settings.certificateAuthorities = reached.front->certificateFile();
  platform::CurlTranscriptionTransport transport(settings);
  double progress = 0;
  auto outcome = transport.send(
      TransportRequest{
          body, "multipart/form-data; boundary=Tallowmere-1", base + "v1/transcriptions", reached.token, {}},
      [&](double share) { progress = share; }, {});
  const auto* reply = std::get_if<TransportReply>(&outcome);
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 200);
  EXPECT_EQ(base::textOf(reply->body), base::textOf(FakeService::transcribedReply()));
  // Stays false when the header is missing, so absence fails as a wrong value does. Both spellings
  // are matched because the comparison is exact. The 2.5 second part counts as 3 whole seconds,
  // here and in the account below.
  bool counted = false;
  for (const auto& [name, value] : reply->headers)
    if (name == "x-tallowmere-allowance" || name == "X-Tallowmere-Allowance") counted = value == "3/72000";
  EXPECT_TRUE(counted);
  EXPECT_EQ(progress, 1.0);
  EXPECT_EQ(reached.service->account().transcriptionSeconds("ada@example.com"), 3);

  reached.service->changeKnobs([](DoubleKnobs& knobs) {
    knobs.transcriptionRefusal = DoubleKnobs::TranscriptionRefusal{429, "transcription.slow", 20};
  });
  auto refused = transport.send(
      TransportRequest{
          body, "multipart/form-data; boundary=Tallowmere-1", base + "v1/transcriptions", reached.token, {}},
      {}, {});
  // A refusal by the service is still a reply with a status, not the transport's other kind of
  // outcome. The 20 in the knob must come back as the retry-after value.
  ASSERT_TRUE(std::holds_alternative<TransportReply>(refused));
  EXPECT_EQ(std::get<TransportReply>(refused).status, 429);
  bool waits = false;
  for (const auto& [name, value] : std::get<TransportReply>(refused).headers)
    if (name == "retry-after" || name == "Retry-After") waits = value == "20";
  EXPECT_TRUE(waits);
}

}  // namespace
}  // namespace tallowmere::testing
