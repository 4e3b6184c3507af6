// Problem reports at the double: intake with declared attachments, their uploads and completion,
// the transcript, the person's list and pages, replies, withdrawal and the staff side.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/ServiceDouble/tests/DataFixture.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/RulesReportDesk.hpp"

namespace tallowmere::testing {
namespace {

// Drives the double's report desk, service->reports(), through its calls and checks the answers,
// the rows of heldReports() and the request log. An attachment takes three steps: creation
// declares its size and digest and hands out an upload address, a PUT leaves bytes there, and
// completion compares them with the declaration before storing them. seedReport sets a scene
// without the person's intake, while replyToReport and setReportStatus act for the staff. The
// clock stands still between calls of advance(), so what a test does in between happens at one
// instant, and several expectations rest on that.
class ProblemReportTest : public DataTest {
 protected:
  Person ada = person("ada@example.com");

  // Size and digest are taken from the same bytes, so putting exactly these bytes lets the
  // completion pass. A test of a mismatch puts other bytes or alters the digest afterwards.
  static ReportAttachmentDeclared declared(ReportAttachmentKind kind, std::string type, const base::Bytes& bytes) {
    return {kind, std::move(type), std::ssize(bytes), ReportChecksum::md5(bytes)};
  }
  // Draws a new id at each call, and the desk knows a repeated draft by that id. To send the same
  // draft twice, keep the request and pass it again; two calls with equal text make two reports.
  static ReportRequest request(std::string text, std::vector<ReportAttachmentDeclared> attachments = {}) {
    return ReportRequest{base::UUID::random(),  std::move(text), 7, "1.2.3", "Framework", "Debian 12", 1, false,
                         std::move(attachments)};
  }
  ServiceResult<ReportCreated> create(const ReportRequest& what) {
    return service->reports().createReport(ada.token, what);
  }
  // Creates a report with one image and completes it.
  std::pair<ReportCreated, base::Bytes> reportWithImage() {
    const base::Bytes image = bytes("png bytes");
    auto created = create(request("It froze", {declared(ReportAttachmentKind::image, "image/png", image)}));
    // EXPECT and not ASSERT: the fatal macros of GoogleTest return without a value, so they do not
    // compile in a function that has to return one.
    EXPECT_TRUE(created);
    EXPECT_TRUE(service->reports().putReportAttachment(image, *created->attachments[0].upload));
    EXPECT_TRUE(service->reports().completeReportAttachment(ada.token, created->id, created->attachments[0].id));
    // The answer returned is the one from creation, before the bytes were stored, so it still
    // describes the attachment as not stored. The ids in it stay good for later calls.
    return {*created, image};
  }
};

TEST_F(ProblemReportTest, ReportsAreNumberedAndARepeatAnswersTheFirst) {
  const ReportRequest first = request("It crashed");
  auto one = create(first);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->supportID, "TM-1001");
  EXPECT_EQ(one->status, ReportStatus::received);
  EXPECT_EQ(create(request("Again"))->supportID, "TM-1002");
  advance(1);
  // seedReport draws from the same sequence of numbers as the person's own reports, and
  // heldReports lists the latest first, so this report is number 1003 and stands at the front.
  const auto seeded =
      service->reports().seedReport(ada.email, "seeded", ReportStatus::received, std::nullopt, false, {});
  EXPECT_EQ(seeded, service->reports().heldReports().front().id);
  EXPECT_EQ(service->reports().heldReports().front().number, 1003);
  // The same draft again: the first report, even once refusals would apply.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.reportRefusal.reset(); });
  // The id is kept and the text emptied: an equal answer shows that the id, not the content, marks
  // a repeat.
  ReportRequest repeat = first;
  repeat.text = "";
  EXPECT_EQ(create(repeat), one);
  // Another account's draft of the same id is a report of its own.
  const Person bob = person("bob@example.com");
  // 1004 follows 1003 directly: the repeat above used up no number, and the accounts share one
  // sequence.
  EXPECT_EQ(service->reports().createReport(bob.token, first)->supportID, "TM-1004");
  EXPECT_EQ(service->requests().back().path, "/v1/reports");
}

// Reports are held by their random ids: those made, or answered, at one moment come in the order
// of their numbers, the latest first, in every list and every time.
TEST_F(ProblemReportTest, ReportsOfOneMomentAreListedLatestNumberFirst) {
  // Eight reports without a call of advance() share one time of creation, and their replies one
  // time of change. An order taken from the random ids would agree with the numbers by chance once
  // in 8! = 40,320 runs.
  std::vector<base::UUID> seeded;
  for (int i = 0; i < 8; ++i)
    seeded.push_back(
        *service->reports().seedReport(ada.email, "seeded", ReportStatus::received, std::nullopt, false, {}));
  for (const auto& id : seeded) service->reports().replyToReport(id, "Looking at it.");
  const std::vector<std::string> latestFirst{"TM-1008", "TM-1007", "TM-1006", "TM-1005",
                                             "TM-1004", "TM-1003", "TM-1002", "TM-1001"};

  const auto list = service->reports().reports(ada.token, std::nullopt);
  ASSERT_TRUE(list);
  std::vector<std::string> listed;
  for (const auto& summary : list->reports) listed.push_back(summary.supportID);
  EXPECT_EQ(listed, latestFirst) << "the person's list";
  const auto changed = service->reports().unseenReports(ada.token);
  ASSERT_TRUE(changed);
  std::vector<std::string> unseen;
  for (const auto& report : *changed) unseen.push_back(report.supportID);
  EXPECT_EQ(unseen, latestFirst) << "the replies not yet seen";
  std::vector<std::string> held;
  // The staff's rows carry the bare number. Putting "TM-" before it gives the support id, so 1008
  // can be compared with "TM-1008".
  for (const auto& report : service->reports().heldReports()) held.push_back("TM-" + std::to_string(report.number));
  EXPECT_EQ(held, latestFirst) << "the staff's list";
}

TEST_F(ProblemReportTest, DeclaredAttachmentsMustFitTheirKind) {
  using K = ReportAttachmentKind;
  // The digest is "00" throughout and some cases still end in "ok": creation judges kind, type,
  // count and size, while the digest first matters at completion.
  auto sized = [](K kind, std::string type, std::int64_t bytes) {
    return ReportAttachmentDeclared{kind, std::move(type), bytes, "00"};
  };
  const std::vector<ReportAttachmentDeclared> tenImages(10, sized(K::image, "image/jpeg", 10));
  std::vector<ReportAttachmentDeclared> elevenImages = tenImages;
  elevenImages.push_back(sized(K::image, "image/png", 10));
  // The cases sit on the edges: 8'388'608 bytes of audio (8 MiB) pass and one more does not, ten
  // images pass and eleven do not. Too many of a kind gets the same code as too many bytes. Blank
  // text passes with an image but not with diagnostics alone. In the last case the first
  // attachment fails by its type before the audio, too large at 9'000'000, has its turn, so the
  // type error is the answer.
  struct Case {
    const char* name;
    ReportRequest request;
    const char* outcome;
  } cases[] = {
      {"audio at its limit", request("t", {sized(K::audio, "audio/mp4", 8'388'608)}), "ok"},
      {"audio one byte over", request("t", {sized(K::audio, "audio/mp4", 8'388'609)}),
       "400 report.attachment_too_large"},
      {"two audio notes", request("t", {sized(K::audio, "audio/mp4", 1), sized(K::audio, "audio/mp4", 1)}),
       "400 report.attachment_too_large"},
      {"ten images", request("t", tenImages), "ok"},
      {"eleven images", request("t", elevenImages), "400 report.attachment_too_large"},
      {"an image of another type", request("t", {sized(K::image, "image/gif", 1)}), "400 report.attachment_type"},
      {"a picture declared as audio", request("t", {sized(K::audio, "image/png", 1)}), "400 report.attachment_type"},
      {"diagnostics over 5 MiB", request("t", {sized(K::diagnostics, "application/json", 5'242'881)}),
       "400 report.attachment_too_large"},
      {"blank text with diagnostics only", request(" \n\t ", {sized(K::diagnostics, "application/json", 9)}),
       "400 report.empty"},
      {"blank text with an image", request(" \n ", {sized(K::image, "image/png", 9)}), "ok"},
      {"the first failing attachment decides",
       request("t", {sized(K::image, "image/gif", 1), sized(K::audio, "audio/mp4", 9'000'000)}),
       "400 report.attachment_type"},
  };
  // Three of the eleven cases are accepted, so the limit of ten reports an hour stays out of these
  // outcomes.
  for (const auto& c : cases) EXPECT_EQ(outcomeText(create(c.request)), c.outcome) << c.name;
  // With the knob set, a request that would otherwise pass is refused, and the knob's text becomes
  // the error code.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.reportRefusal = "report.closed"; });
  EXPECT_EQ(outcomeText(create(request("t"))), "400 report.closed");
}

TEST_F(ProblemReportTest, TenReportsAnHourAtMost) {
  // The ten are made at one instant, which is why the refusal below names the full hour: the
  // earliest of them leaves the count 3600 seconds later.
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(create(request("report " + std::to_string(i)))) << i;
  EXPECT_EQ(outcomeText(create(request("eleventh"))), "429 report.rate_limited after 3600");
  advance(3600);  // the first ten now lie exactly an hour back
  // A fresh sign-in after the jump of an hour, so that the outcome below turns on the report limit
  // and not on how long the first token lives.
  ada.token = signIn(ada.email).session.accessToken;
  // A report exactly 3600 seconds old no longer counts, so the window leaves out its far edge.
  EXPECT_EQ(outcomeText(create(request("eleventh"))), "ok");
}

TEST_F(ProblemReportTest, AnAttachmentIsStoredOnlyAtItsSizeAndDigest) {
  // Nine bytes, the content-length asserted below. The wrong upload further down, "m4a bytez", has
  // nine as well, so its mismatch comes from the digest and not from the size.
  const base::Bytes audio = bytes("m4a bytes");
  ReportRequest what = request("", {declared(ReportAttachmentKind::audio, "audio/mp4", audio),
                                    declared(ReportAttachmentKind::image, "image/png", bytes("one")),
                                    declared(ReportAttachmentKind::image, "image/jpeg", bytes("two"))});
  what.transcriptExpected = true;
  auto created = create(what);
  ASSERT_TRUE(created);
  ASSERT_EQ(created->attachments.size(), 3u);
  // Ordinals start at 0 and follow the order of declaration, so the third attachment has 2.
  EXPECT_EQ(created->attachments[2].ordinal, 2);
  // This one address serves the puts of this attachment below: neither a failed completion nor a
  // successful one closes it.
  const auto& upload = *created->attachments[0].upload;
  EXPECT_EQ(upload.headers.at("content-type"), "audio/mp4");
  EXPECT_EQ(upload.headers.at("content-length"), "9");
  EXPECT_NE(upload.url.find("/" + Wire::idText(created->id) + "/"), std::string::npos);
  EXPECT_EQ(upload.url.find(Wire::idText(created->attachments[0].id)), std::string::npos) << "ids alone put nothing";
  const base::UUID id = created->attachments[0].id;

  EXPECT_EQ(outcomeText(service->reports().completeReportAttachment(ada.token, created->id, id)),
            "409 report.attachment_missing");
  // The PUT takes bytes of another digest without complaint; the comparison is left to the
  // completion.
  ASSERT_TRUE(service->reports().putReportAttachment(bytes("m4a bytez"), upload));
  EXPECT_EQ(outcomeText(service->reports().completeReportAttachment(ada.token, created->id, id)),
            "422 report.attachment_mismatch");
  // The mismatch discarded the uploaded bytes. The same call now answers that they are missing,
  // and the client has to put them again before it can complete.
  EXPECT_EQ(outcomeText(service->reports().completeReportAttachment(ada.token, created->id, id)),
            "409 report.attachment_missing");
  ASSERT_TRUE(service->reports().putReportAttachment(audio, upload));
  EXPECT_EQ(outcomeText(service->reports().completeReportAttachment(ada.token, created->id, id)), "ok");
  // Completing again keeps the stored bytes, whatever was uploaded since.
  ASSERT_TRUE(service->reports().putReportAttachment(bytes("other"), upload));
  EXPECT_EQ(outcomeText(service->reports().completeReportAttachment(ada.token, created->id, id)), "ok");
  EXPECT_EQ(service->reports().heldReports().front().attachments[0].data, audio);
  // The repeated creation offers uploads only for what is not stored.
  auto again = create(what);
  // Sending the same request again answers the existing report with its attachments as they now
  // stand, which is how a client that lost its addresses can go on with the uploads still open.
  EXPECT_TRUE(again->attachments[0].stored);
  EXPECT_FALSE(again->attachments[0].upload);
  // ... each at an address of its own: only the last one handed out puts.
  ASSERT_TRUE(again->attachments[1].upload);
  EXPECT_NE(again->attachments[1].upload->url, created->attachments[1].upload->url);
  EXPECT_EQ(outcomeText(service->reports().putReportAttachment(bytes("one"), *created->attachments[1].upload)),
            "403 storage.refused");
  EXPECT_EQ(outcomeText(service->reports().putReportAttachment(bytes("one"), *again->attachments[1].upload)), "ok");

  // Another account's report, or an attachment of none, is not found.
  const Person bob = person("bob@example.com");
  EXPECT_EQ(outcomeText(service->reports().completeReportAttachment(bob.token, created->id, id)),
            "404 report.not_found");
  EXPECT_EQ(outcomeText(service->reports().completeReportAttachment(ada.token, created->id, base::UUID::random())),
            "404 report.not_found");
  // An upper-case digest never matches.
  ReportAttachmentDeclared upper = declared(ReportAttachmentKind::image, "image/png", bytes("x"));
  // The cast is needed because std::toupper has undefined behaviour for negative values other than
  // EOF. Digits stay as they are, so the digest must contain a letter for this case to differ from
  // a matching one.
  for (auto& c : upper.md5) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto shouting = create(request("digest", {upper}));
  ASSERT_TRUE(service->reports().putReportAttachment(bytes("x"), *shouting->attachments[0].upload));
  EXPECT_EQ(
      outcomeText(service->reports().completeReportAttachment(ada.token, shouting->id, shouting->attachments[0].id)),
      "422 report.attachment_mismatch");
  // The transcript was expected with the audio: once set, it stays.
  const auto held = service->reports().heldReports();
  // Looked up by id, because the "digest" report made last now stands at the front. The state
  // comes from transcriptExpected at creation, and neither the completions nor the repeated
  // creation has changed it.
  EXPECT_EQ(std::ranges::find(held, created->id, &RulesReport::id)->transcriptState, "pending");
}

TEST_F(ProblemReportTest, UploadAddressesNameAReportAndATokenOfOneOfItsAttachments) {
  auto created = create(request("t", {declared(ReportAttachmentKind::image, "image/png", bytes("i"))}));
  ASSERT_TRUE(created);
  const std::string url = created->attachments[0].upload->url;
  const std::string token = url.substr(url.rfind('/') + 1);
  ASSERT_EQ(token.size(), 43u);
  // The text of an id has 36 characters, so 37 with its slash come off along with the token. What
  // remains ends in a slash and can take other ids and tokens.
  const std::string base = url.substr(0, url.size() - 37 - token.size());  // "<report id>/<token>"
  const std::string report = Wire::idText(created->id);
  // Report and token have to belong together: the right token under another report is refused, and
  // so is another token under the right report. The id in capitals passes, so it is read as an id
  // and not compared as text.
  struct Case {
    const char* name;
    std::string url;
    const char* outcome;
  } cases[] = {
      {"three components", url + "/x", "403 storage.refused"},
      {"a report id that is no id", base + "report/" + token, "403 storage.refused"},
      {"another report", base + Wire::idText(base::UUID::random()) + "/" + token, "403 storage.refused"},
      {"the report's and the attachment's ids", base + report + "/" + Wire::idText(created->attachments[0].id),
       "403 storage.refused"},
      {"another token", base + report + "/" + rulesToken(), "403 storage.refused"},
      {"no token", base + report + "/", "403 storage.refused"},
      {"the report id in capitals", base + created->id.text() + "/" + token, "ok"},
  };
  // The address is passed without headers, which is enough for the double to take or refuse the
  // PUT.
  for (const auto& c : cases)
    EXPECT_EQ(outcomeText(service->reports().putReportAttachment(bytes("i"), {c.url, {}})), c.outcome) << c.name;
  // The knob counts refusals. Set to 2, it fails two puts and reaches 0, and the third passes at
  // the very same address, so the refusals have not used the address up.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.reportUploadExpires = 2; });
  EXPECT_EQ(outcomeText(service->reports().putReportAttachment(bytes("i"), {url, {}})), "403 storage.refused");
  EXPECT_EQ(outcomeText(service->reports().putReportAttachment(bytes("i"), {url, {}})), "403 storage.refused");
  EXPECT_EQ(outcomeText(service->reports().putReportAttachment(bytes("i"), {url, {}})), "ok");
  EXPECT_EQ(service->knobs().reportUploadExpires, 0);
}

TEST_F(ProblemReportTest, TheTranscriptIsSetOnce) {
  // This report has no audio and announced no transcript, yet one is accepted for it.
  auto created = create(request("no audio"));
  ASSERT_TRUE(created);
  ASSERT_TRUE(service->reports().putReportTranscript(ada.token, created->id, "spoken words"));
  // The second call succeeds but changes nothing, so a late "no transcript" does not wipe the
  // words already held. nullopt goes out as the state "unavailable", as the logged body below
  // shows.
  EXPECT_TRUE(service->reports().putReportTranscript(ada.token, created->id, std::nullopt));
  EXPECT_EQ(service->reports().heldReports().front().transcriptState, "attached");
  EXPECT_EQ(service->reports().heldReports().front().transcriptText, "spoken words");
  EXPECT_EQ(base::textOf(service->requests().back().body), R"({"state":"unavailable"})");
  // The log writes :id in place of the report's id, so a test can look for a route without knowing
  // which report was meant.
  EXPECT_EQ(service->requests().back().path, "/v1/reports/:id/transcript");
}

TEST_F(ProblemReportTest, StoredAttachmentsAreReadOnlyThroughTheOwnersPage) {
  auto [created, image] = reportWithImage();
  const auto page = service->reports().report(ada.token, created.id);
  ASSERT_TRUE(page);
  ASSERT_TRUE(page->attachments[0].url);
  const std::string& url = *page->attachments[0].url;
  EXPECT_NE(url.find("/read/"), std::string::npos);
  EXPECT_EQ(url.find(Wire::idText(created.attachments[0].id)), std::string::npos);  // the id is not the key
  // The answer is an optional inside a result, and the fallback of value_or is chosen to differ
  // from what is expected: nullopt where bytes are due, empty bytes where nullopt is due. A failed
  // call therefore cannot pass for the right answer.
  EXPECT_EQ(service->reports().reportAttachment(url, 100).value_or(std::nullopt), image);
  EXPECT_EQ(service->reports().reportAttachment(url, 3).value_or(base::Bytes{}), std::nullopt);  // larger than allowed
  // 6 is the length of "/read/", so the address is kept up to the end of that part and the
  // attachment's id takes the place of the key.
  const std::string byID = url.substr(0, url.find("/read/") + 6) + Wire::idText(created.attachments[0].id);
  EXPECT_EQ(service->reports().reportAttachment(byID, 100).value_or(base::Bytes{}), std::nullopt);
  // A withdrawn report's address reads nothing.
  ASSERT_TRUE(service->reports().withdrawReport(ada.token, created.id));
  EXPECT_EQ(service->reports().reportAttachment(url, 100).value_or(base::Bytes{}), std::nullopt);
}

TEST_F(ProblemReportTest, TheListPagesNewestFirstAndCountsUnseenBeyondThePage) {
  std::vector<base::UUID> ids;
  // 51 is one more than a page holds. The clock moves on after each report because the next page
  // is asked for by creation time, and here each time marks a single report. Seeding is not held
  // to the ten an hour that creation allows.
  for (int i = 0; i < 51; ++i) {
    ids.push_back(*service->reports().seedReport(ada.email, "report " + std::to_string(i), ReportStatus::received,
                                                 std::nullopt, i == 0, {}));
    advance(1);
  }
  service->reports().replyToReport(ids[0], "We are on it");  // the oldest: not on the first page
  auto first = service->reports().reports(ada.token, std::nullopt);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->reports.size(), 50u);
  EXPECT_EQ(first->reports.front().id, ids[50]);
  // The one changed report is the 51st and lies off this page, and still it counts.
  EXPECT_EQ(first->unseen, 1);
  // The creation time of the last row is the cursor. Rows older than it follow, so ids[1] is not
  // repeated and ids[0] comes alone.
  auto rest = service->reports().reports(ada.token, first->reports.back().createdAt);
  ASSERT_EQ(rest->reports.size(), 1u);
  EXPECT_EQ(rest->reports[0].id, ids[0]);
  EXPECT_TRUE(rest->reports[0].changed);
  EXPECT_TRUE(rest->reports[0].hasAudio);
  EXPECT_EQ(rest->reports[0].firstWords, "report 0");

  const Person bob = person("bob@example.com");
  // An account without reports gets an empty list and a count of 0, not an error.
  EXPECT_EQ(service->reports().reports(bob.token, std::nullopt), (ReportList{{}, 0}));
  EXPECT_EQ(service->reports().unseenReports(bob.token), std::vector<UnseenReport>{});
}

TEST_F(ProblemReportTest, FirstWordsAreEightyCharactersOfTheTrimmedText) {
  const std::string hundred = std::string(99, 'a') + "e\u0301";  // the last character is two code points
  // Length is counted in characters as a reader sees them. In the last case 79 letters and an e
  // with its combining accent make 80 characters, but 81 code points and 82 bytes of UTF-8; a cut
  // at 80 code points or bytes would lose the accent. Blank text gives no first words at all
  // rather than an empty string.
  struct Case {
    std::string text;
    std::optional<std::string> firstWords;
  } cases[] = {
      {" \n\t ", std::nullopt},
      {"\n  Hello there  \n", "Hello there"},
      {hundred, std::string(80, 'a')},
      {std::string(79, 'a') + "e\u0301tc", std::string(79, 'a') + "e\u0301"},
  };
  for (const auto& c : cases) {
    const auto id = service->reports().seedReport(ada.email, c.text, ReportStatus::received, std::nullopt, false, {});
    auto list = service->reports().reports(ada.token, std::nullopt);
    // Found by id, since the list also holds the reports of the earlier cases.
    auto row = std::ranges::find(list->reports, *id, &ReportSummary::id);
    ASSERT_NE(row, list->reports.end());
    EXPECT_EQ(row->firstWords, c.firstWords) << c.text;
  }
}

TEST_F(ProblemReportTest, RepliesAreStoredOnceAndReopenAClosedReport) {
  // Seeding a closed report leaves two steps in its history, received and closed, before the
  // person writes anything.
  const auto id = *service->reports().seedReport(ada.email, "t", ReportStatus::closed, std::nullopt, false, {});
  const base::UUID draft = base::UUID::random();
  // An empty body is accepted as a reply, unlike blank text in a new report without an attachment
  // that can speak for it.
  auto reply = service->reports().addReportMessage(ada.token, id, draft, "");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->author, ReportAuthor::you);
  // The same draft id answers the first message, and the new text is dropped: the page below holds
  // one message, still with its empty body.
  EXPECT_EQ(service->reports().addReportMessage(ada.token, id, draft, "again")->id, reply->id);
  const auto page = service->reports().report(ada.token, id);
  EXPECT_EQ(page->status, ReportStatus::received);
  ASSERT_EQ(page->messages.size(), 1u);
  EXPECT_EQ(page->messages[0].body, "");
  ASSERT_EQ(page->history.size(), 3u);  // received, closed by staff, reopened by the person
  EXPECT_TRUE(page->history[2].byPerson);
  // The person's own reply does not flag the report as changed; that mark is for what the staff
  // did.
  EXPECT_FALSE(service->reports().reports(ada.token, std::nullopt)->reports[0].changed);
  const auto log = service->requests();
  // find stops at the first entry with this path, which is the empty reply and not the repeat that
  // said "again".
  auto sent = std::ranges::find(log, std::string("/v1/reports/:id/messages"), &RulesRequest::path);
  ASSERT_NE(sent, log.end());
  EXPECT_EQ(base::textOf(sent->body), R"({"body":"","clientId":")" + Wire::idText(draft) + "\"}");
}

TEST_F(ProblemReportTest, ALongConversationIsReadFiftyAtATime) {
  const auto id = *service->reports().seedReport(ada.email, "t", ReportStatus::received, std::nullopt, false, {});
  std::vector<base::UUID> messages;
  // The messages are written at one instant, so their order is the order of adding. With 51 of
  // them the page shows the latest fifty, "2" to "51".
  for (int i = 1; i <= 51; ++i)
    messages.push_back(service->reports().addReportMessage(ada.token, id, base::UUID::random(), std::to_string(i))->id);
  const auto page = service->reports().report(ada.token, id);
  ASSERT_EQ(page->messages.size(), 50u);
  EXPECT_EQ(page->messages.front().body, "2");
  EXPECT_TRUE(page->olderMessages);
  // The message id is an upper end that is itself left out: before messages[1] there is just
  // messages[0]. Its time can be taken from the page's first message because the clock has not
  // moved.
  EXPECT_EQ(service->reports().reportMessages(ada.token, id, messages[1]),
            (ReportMessagesPage{{{messages[0], ReportAuthor::you, "1", page->messages.front().at}}, false}));
  // Before the first message, or before an id that the report does not hold, the answer is an
  // empty page and not an error.
  EXPECT_EQ(service->reports().reportMessages(ada.token, id, messages[0]), ReportMessagesPage{});
  EXPECT_EQ(service->reports().reportMessages(ada.token, id, base::UUID::random()), ReportMessagesPage{});
  // Exactly fifty messages lie before the 51st: a full page does not by itself mean that older
  // ones remain.
  EXPECT_EQ(service->reports().reportMessages(ada.token, id, messages[50])->older, false);
  EXPECT_EQ(service->reports().reportMessages(ada.token, id, messages[50])->messages.size(), 50u);
}

TEST_F(ProblemReportTest, StaffActionsAreUnseenUntilMarkedSeen) {
  const auto id = *service->reports().seedReport(ada.email, "t", ReportStatus::received, std::nullopt, false, {});
  service->reports().setReportStatus(id, ReportStatus::fixed, ReportFix{42, "1.3", std::nullopt});
  advance(5);
  service->reports().replyToReport(id, "Fixed in 1.3");
  // Two staff actions five seconds apart make one entry for the report, and the later of them, the
  // reply, names the change.
  auto unseen = service->reports().unseenReports(ada.token);
  ASSERT_EQ(unseen->size(), 1u);
  EXPECT_EQ((*unseen)[0].change, ReportChange::reply);
  EXPECT_EQ((*unseen)[0].supportID, "TM-1001");
  ASSERT_TRUE(service->reports().markReportSeen(ada.token, id));
  EXPECT_TRUE(service->reports().unseenReports(ada.token)->empty());
  // A staff action at the very instant of the seen mark does not make it unseen again.
  service->reports().setReportStatus(id, ReportStatus::closed, std::nullopt);
  EXPECT_TRUE(service->reports().unseenReports(ada.token)->empty());
  const auto page = service->reports().report(ada.token, id);
  EXPECT_EQ(page->fixed, (ReportFix{42, "1.3", std::nullopt}));  // a later status keeps the fix
  // The three steps are received, fixed and closed. The reply is not a step of the history.
  EXPECT_EQ(page->history.size(), 3u);
  // What bars the withdrawal is the reply. A change of status alone does not, as the next test
  // shows.
  EXPECT_FALSE(page->canWithdraw);
  EXPECT_EQ(outcomeText(service->reports().withdrawReport(ada.token, id)), "409 report.has_reply");
  // Unknown ids change nothing and log nothing.
  const auto logged = service->requests().size();
  service->reports().replyToReport(base::UUID::random(), "x");
  service->reports().setReportStatus(base::UUID::random(), ReportStatus::fixed, std::nullopt);
  EXPECT_EQ(service->requests().size(), logged);
}

TEST_F(ProblemReportTest, AStatusChangeAloneLeavesTheReportWithdrawable) {
  const auto id = *service->reports().seedReport(ada.email, "t", ReportStatus::received, std::nullopt, false, {});
  service->reports().setReportStatus(id, ReportStatus::acknowledged, std::nullopt);
  EXPECT_TRUE(service->reports().report(ada.token, id)->canWithdraw);
  ASSERT_TRUE(service->reports().withdrawReport(ada.token, id));
  // After a withdrawal the report answers like an id nobody has used, to a second withdrawal as
  // well as to a read.
  EXPECT_EQ(outcomeText(service->reports().withdrawReport(ada.token, id)), "404 report.not_found");
  EXPECT_EQ(outcomeText(service->reports().report(ada.token, id)), "404 report.not_found");
}

TEST_F(ProblemReportTest, AnotherAccountsReportIsNotFound) {
  // Bob gets the same 404 as for a report that does not exist, so the answer does not tell him
  // that the id is in use.
  const auto id = *service->reports().seedReport(ada.email, "t", ReportStatus::received, std::nullopt, false, {});
  const Person bob = person("bob@example.com");
  EXPECT_EQ(outcomeText(service->reports().report(bob.token, id)), "404 report.not_found");
  // Ownership is judged before the message id: within one's own report, a random message id gives
  // an empty page instead of an error.
  EXPECT_EQ(outcomeText(service->reports().reportMessages(bob.token, id, base::UUID::random())),
            "404 report.not_found");
  EXPECT_EQ(outcomeText(service->reports().addReportMessage(bob.token, id, base::UUID::random(), "x")),
            "404 report.not_found");
  EXPECT_EQ(outcomeText(service->reports().markReportSeen(bob.token, id)), "404 report.not_found");
  EXPECT_EQ(outcomeText(service->reports().withdrawReport(bob.token, id)), "404 report.not_found");
}

TEST_F(ProblemReportTest, LockedReadsAndTheEmailPreference) {
  EXPECT_EQ(service->reports().reportEmails(ada.token), false);
  EXPECT_EQ(service->reports().setReportEmails(ada.token, true), true);
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.reportReadsLocked = true; });
  // With the knob set, the lock is answered before the token is judged, so even an unknown token
  // gets the 403.
  EXPECT_EQ(outcomeText(service->reports().reports("no such token", std::nullopt)), "403 keys.records_locked");
  EXPECT_EQ(outcomeText(service->reports().unseenReports(ada.token)), "403 keys.records_locked");
  EXPECT_EQ(service->reports().reportEmails(ada.token), true);
  // A locked session with a stale copy: the reads refuse it, the preference does not.
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.reportReadsLocked = false; });
  // Sessions are keyed by the digest of their token, so the token itself does not find the row.
  // The state is written straight into the tables, with the stale copy marked on the account and
  // the lock on the session.
  service->seed([&](RulesTables& tables, RulesDataTables&) {
    tables.accounts.at(ada.email).passwordCopyStale = true;
    tables.sessions.at(tokenDigest(ada.token)).locked = true;
  });
  EXPECT_EQ(outcomeText(service->reports().reports(ada.token, std::nullopt)), "403 keys.records_locked");
  EXPECT_EQ(service->reports().reportEmails(ada.token), true);
  // The lock holds back the reads of reports but not their intake, so a person in this state can
  // still report a problem.
  EXPECT_EQ(outcomeText(create(request("still takes reports"))), "ok");
}

TEST_F(ProblemReportTest, AnOutageLogsTheReplyAndStoresNothing) {
  const auto id = *service->reports().seedReport(ada.email, "t", ReportStatus::received, std::nullopt, false, {});
  service->changeKnobs([](DoubleKnobs& knobs) { knobs.unreachable = true; });
  // The request is logged although the outage answers it, so a test can see what was sent while
  // the report itself gains no message.
  EXPECT_EQ(outcomeText(service->reports().addReportMessage(ada.token, id, base::UUID::random(), "hello")),
            "unreachable");
  EXPECT_NE(base::textOf(service->requests().back().body).find("hello"), std::string::npos);
  EXPECT_TRUE(service->reports().heldReports().front().messages.empty());
}

}  // namespace
}  // namespace tallowmere::testing
