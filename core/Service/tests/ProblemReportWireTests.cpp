// The problem-report bodies: what is written, and how each answer reads (all or nothing for the
// body's own values, element by element for lists).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/EnumText.hpp"
#include "base/Files.hpp"
#include "core/Service/ProblemReportWire.hpp"
#include "core/Service/Wire.hpp"

namespace {

using namespace tallowmere;
using namespace std::chrono;

// The ids are read while the program starts and the optional is dereferenced unchecked, so the
// text has to stay a valid UUID. It is in upper case while the bodies below carry lower case, so
// comparing against it also shows that letter case plays no part in an id's value.
const base::UUID reportA = *base::UUID::fromText("6B29FC40-CA47-1067-B31D-00DD010662DA");
const base::UUID reportB = *base::UUID::fromText("0F8FAD5B-D9CB-469F-A165-70867728950E");
// These must spell the same ids as reportA and reportB, since withA puts them into the JSON while
// the expected values use the UUID constants.
constexpr std::string_view lowerA = "6b29fc40-ca47-1067-b31d-00dd010662da";
constexpr std::string_view lowerB = "0f8fad5b-d9cb-469f-a165-70867728950e";
// This is 2025-02-03T04:05:06Z, the moment most rows below carry as text. If one changes, the
// other has to follow.
const ReportMoment feb3 = sys_days{2025y / February / 3} + 4h + 5min + 6s;

// Dereferences the result of encode, so it may only be given a body that can be encoded. The exact
// bytes come back as text, which lets the tests check key order and spacing too.
std::string written(const marlowgate::JSONObject& body) { return base::textOf(*Wire::encode(body)); }
// Replaces the marks @A and @B with the lower-case ids, so that raw JSON literals stay readable.
// Each search starts again at the front of the text; the loops end because neither id contains a
// mark.
std::string withA(std::string text) {
  for (std::size_t at; (at = text.find("@A")) != std::string::npos;) text.replace(at, 2, lowerA);
  for (std::size_t at; (at = text.find("@B")) != std::string::npos;) text.replace(at, 2, lowerB);
  return text;
}

TEST(ReportRecords, StatusTextsAreExactAndInTheirOrder) {
  // A state of two words is joined by an underscore on the wire, unlike its name in code. The
  // refused texts below show that neither the code's spelling nor another letter case is taken.
  EXPECT_EQ(base::fromText<ReportStatus>("in_sprint"), ReportStatus::inSprint);
  EXPECT_EQ(base::fromText<ReportStatus>("not_a_bug"), ReportStatus::notABug);
  for (auto text : {"inSprint", "In_sprint", "notABug", "Received", ""})
    EXPECT_EQ(base::fromText<ReportStatus>(text), std::nullopt) << text;
  // Pins the order of the cases as well as their number: a status added, removed or moved makes
  // the comparison fail.
  constexpr auto all = base::allCases<ReportStatus>();
  EXPECT_EQ(std::vector(all.begin(), all.end()),
            (std::vector{ReportStatus::received, ReportStatus::acknowledged, ReportStatus::waiting,
                         ReportStatus::inSprint, ReportStatus::fixed, ReportStatus::notABug, ReportStatus::closed}));
}

TEST(ReportRecords, SupportIDsAndChecksumsHaveTheirWrittenForms) {
  // The number follows the prefix without padding and keeps its own sign, which is why -5 gives
  // two hyphens in a row.
  EXPECT_EQ(SupportID::text(1234), "TM-1234");
  EXPECT_EQ(SupportID::text(0), "TM-0");
  EXPECT_EQ(SupportID::text(-5), "TM--5");
  // Empty input has a digest of its own and is no failure. Compare the missing file at the end of
  // this test, which gives no value.
  EXPECT_EQ(ReportChecksum::md5({}), "d41d8cd98f00b204e9800998ecf8427e");
  // The digest of "a" begins with the byte 0x0c: a leading zero is still written.
  EXPECT_EQ(ReportChecksum::md5(base::bytesOf("a")), "0cc175b9c0f1b6a831c399e269772661");
  // A file is summed a piece at a time: past the first piece, the sum is still the whole file's.
  const auto file = std::filesystem::temp_directory_path() / ("report-sum-" + base::UUID::random().text());
  // The size is 3,145,733 bytes, five more than three whole mebibytes. Reading in pieces of one
  // mebibyte would therefore end with a short piece of 5 bytes, and summing a full buffer there
  // would change the digest.
  base::Bytes large(3 * 1024 * 1024 + 5);
  // The cast keeps the low eight bits, so the values wrap: index 36 gives 252, and index 37 gives
  // 259 - 256 = 3.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<std::uint8_t>(i * 7);
  // An assertion, because the sum of a file that was not written would say nothing about ofFile.
  ASSERT_TRUE(base::files::writeAtomically(file, base::ByteView(large)));
  EXPECT_EQ(ReportChecksum::ofFile(file.string()),
            (ReportChecksum::FileSum{static_cast<std::int64_t>(large.size()), ReportChecksum::md5(large)}));
  // The same path is asked again once the file is gone: a file that cannot be read gives no value,
  // not the digest of empty input.
  std::filesystem::remove(file);
  EXPECT_EQ(ReportChecksum::ofFile(file.string()), std::nullopt);
}

TEST(ReportRequestBodies, AreWrittenWithSortedKeysAndLowerCaseIds) {
  // The values are given by position, so they depend on the order of the members in ReportRequest.
  // The expected text shows where they land: 417 is the build, and the later 1 is wordsVersion.
  ReportRequest request{reportA,
                        "It froze",
                        417,
                        "2.1",
                        "ThinkPad X1",
                        "Debian 12",
                        1,
                        true,
                        {{ReportAttachmentKind::audio, "audio/mp4", 12, "0cc175b9c0f1b6a831c399e269772661"},
                         {ReportAttachmentKind::image, "image/png", 3, "d41d8cd98f00b204e9800998ecf8427e"}}};
  // Keys are sorted in the outer object and inside the attachments, but the attachments keep the
  // order of the request. The slash in the content types is written plainly, without a backslash.
  EXPECT_EQ(
      written(Wire::reportBody(request)),
      withA(R"({"appVersion":"2.1","attachments":[{"bytes":12,"contentType":"audio/mp4","kind":"audio",)"
            R"("md5":"0cc175b9c0f1b6a831c399e269772661"},{"bytes":3,"contentType":"image/png","kind":"image",)"
            R"("md5":"d41d8cd98f00b204e9800998ecf8427e"}],"build":417,"clientId":"@A","deviceModel":"ThinkPad X1",)"
            R"("osVersion":"Debian 12","text":"It froze","transcriptExpected":true,"wordsVersion":1})"));
  struct Case {
    std::string name;
    marlowgate::JSONObject body;
    std::string text;
  };
  // A missing transcript and an empty one are different answers: no value writes the state
  // "unavailable" and no "text" key, while an empty string is "attached" and keeps its empty
  // "text".
  for (const auto& c : std::vector<Case>{
           {"transcript without text", Wire::reportTranscript(std::nullopt), R"({"state":"unavailable"})"},
           {"transcript with an empty text", Wire::reportTranscript(""), R"({"state":"attached","text":""})"},
           {"transcript with a text", Wire::reportTranscript("a/b"), R"({"state":"attached","text":"a/b"})"},
           {"a reply", Wire::reportNewMessage(reportB, "Thanks"), withA(R"({"body":"Thanks","clientId":"@B"})")},
           {"the e-mail preference", Wire::reportSettings(false), R"({"reportEmails":false})"},
       })
    EXPECT_EQ(written(c.body), c.text) << c.name;
}

TEST(ReportCreatedAnswer, ReadsAllOrNothing) {
  const std::string head = withA(R"({"id":"@A","supportId":"TM-7","status":"received","attachments":[)");
  // Builds one attachment with id @B and ordinal 1. The upload argument is raw JSON placed after
  // the state, so it has to start with its own comma or be empty.
  auto attachment = [](std::string kind, std::string state, std::string upload) {
    return withA(R"({"id":"@B","kind":")" + kind + R"(","ordinal":1,"state":")" + state + "\"" + upload + "}");
  };
  // The "expiresAt" here is no date, yet the answer reads, so the text of that member has no say
  // in the result.
  const std::string goodUpload =
      R"(,"upload":{"url":"https://storage.example/put/1","headers":{"Content-Type":"audio/mp4"},"expiresAt":"x"})";
  // The fourth value tells whether the attachment is stored already. It is false here because the
  // state is "waiting"; the cases below show that "Stored" with a capital gives false as well.
  ReportCreated::Attachment uploaded{
      reportB, ReportAttachmentKind::audio, 1, false,
      ReportCreated::Upload{"https://storage.example/put/1", {{"Content-Type", "audio/mp4"}}}};
  struct Case {
    std::string name, body;
    std::optional<std::vector<ReportCreated::Attachment>> attachments;  // none: the answer reads as nothing
  };
  // An empty url only leaves the upload out, but a filled one that is not https, or an upload
  // without headers, makes the whole answer nothing. In the line-break case the raw literal holds
  // JSON escapes, so the parsed value contains a real carriage return and line feed, which in HTTP
  // would end the header line and begin another.
  for (const auto& c : std::vector<Case>{
           {"an attachment to upload", head + attachment("audio", "waiting", goodUpload) + "]}", std::vector{uploaded}},
           {"stored, no upload", head + attachment("image", "stored", "") + "]}",
            std::vector<ReportCreated::Attachment>{{reportB, ReportAttachmentKind::image, 1, true, std::nullopt}}},
           {"\"Stored\" is not stored", head + attachment("image", "Stored", "") + "]}",
            std::vector<ReportCreated::Attachment>{{reportB, ReportAttachmentKind::image, 1, false, std::nullopt}}},
           {"an empty url keeps the attachment without upload",
            head + attachment("audio", "waiting", R"(,"upload":{"url":"","headers":{}})") + "]}",
            std::vector<ReportCreated::Attachment>{{reportB, ReportAttachmentKind::audio, 1, false, std::nullopt}}},
           {"an unknown kind", head + attachment("video", "waiting", "") + "]}", std::nullopt},
           {"an upload without headers",
            head + attachment("audio", "waiting", R"(,"upload":{"url":"https://s/x"})") + "]}", std::nullopt},
           {"an upload address that is not https",
            head + attachment("audio", "waiting", R"(,"upload":{"url":"http://s/x","headers":{}})") + "]}",
            std::nullopt},
           {"a header value with a line break",
            head +
                attachment("audio", "waiting", R"(,"upload":{"url":"https://s/x","headers":{"X-A":"1\r\nX-B: 2"}})") +
                "]}",
            std::nullopt},
           {"a header name with a colon",
            head + attachment("audio", "waiting", R"(,"upload":{"url":"https://s/x","headers":{"X-A: 1":"2"}})") + "]}",
            std::nullopt},
           {"an unknown status", withA(R"({"id":"@A","supportId":"TM-7","status":"new","attachments":[]})"),
            std::nullopt},
           {"an id that is no UUID", R"({"id":"7","supportId":"TM-7","status":"received","attachments":[]})",
            std::nullopt},
       }) {
    auto created = Wire::reportCreatedAnswer(base::bytesOf(c.body));
    // Stops the test when only one side has a value, so both optionals may be dereferenced below
    // once the empty cases have been skipped.
    ASSERT_EQ(created.has_value(), c.attachments.has_value()) << c.name;
    if (!created) continue;
    EXPECT_EQ(created->id, reportA) << c.name;
    EXPECT_EQ(created->supportID, "TM-7") << c.name;
    EXPECT_EQ(created->attachments, *c.attachments) << c.name;
  }
}

TEST(ReportListAnswer, LeavesOutRowsThatDoNotConvertButNotRowsOfTheWrongType) {
  // Builds a row with the wrong values possible in id, time and status. Further members go in
  // through the last argument, as raw JSON with a leading comma.
  auto row = [](std::string id, std::string createdAt, std::string status, std::string more = "") {
    return R"({"id":")" + id + R"(","supportId":"TM-1","createdAt":")" + createdAt + R"(","hasAudio":true,"status":")" +
           status + R"(","changed":false)" + more + "}";
  };
  const std::string good = row(std::string(lowerA), "2025-02-03T04:05:06Z", "fixed", R"(,"fixed":{"build":412})");
  // Five rows go in. The second has an id that is no UUID, the third a time with a space and no
  // zone, the fourth a status spelled as in code; these three are left out. The first and the last
  // remain, in their order.
  auto list = Wire::reportListAnswer(
      base::bytesOf(R"({"unseen":3,"reports":[)" + good + "," + row("x", "2025-02-03T04:05:06Z", "fixed") + "," +
                    row(std::string(lowerB), "2025-02-03 04:05:06", "fixed") + "," +
                    row(std::string(lowerB), "2025-02-03T04:05:06.789Z", "inSprint") + "," +
                    row(std::string(lowerB), "2025-02-03T04:05:06.789+01:00", "in_sprint") + "]}"));
  ASSERT_TRUE(list);
  EXPECT_EQ(list->unseen, 3);
  // An assertion, since the lines below index both rows.
  ASSERT_EQ(list->reports.size(), 2u);
  // Only the build is given in the row's "fixed" object, and the two members that are missing stay
  // empty without costing the row.
  EXPECT_EQ(list->reports[0].fixed, (ReportFix{412, std::nullopt, std::nullopt}));
  EXPECT_EQ(list->reports[0].createdAt, feb3);
  // The offset is subtracted to reach UTC: 04:05:06.789 at +01:00 is 03:05:06.789Z, one hour
  // before feb3 plus 789 ms.
  EXPECT_EQ(list->reports[1].createdAt, feb3 - 1h + 789ms);
  EXPECT_EQ(list->reports[1].status, ReportStatus::inSprint);
  // One element of another JSON type makes the whole body unreadable.
  EXPECT_FALSE(Wire::reportListAnswer(base::bytesOf(R"({"unseen":0,"reports":[)" + good + R"(,{"id":1}]})")));
  // Without "unseen" there is no answer, even when the list itself is well formed.
  EXPECT_FALSE(Wire::reportListAnswer(base::bytesOf(R"({"reports":[]})")));
}

TEST(ReportDetailAnswer, DropsElementsButNotThePageUnlessItsOwnValuesFail) {
  // The status and the creation time are the page's own values and can be made unreadable one at a
  // time. The lists come in through the last argument, with a leading comma.
  auto page = [](std::string status, std::string createdAt, std::string more) {
    return withA(R"({"id":"@A","supportId":"TM-9","createdAt":")" + createdAt +
                 R"(","build":410,"appVersion":"2.0","text":"t","status":")" + status + R"(","canWithdraw":true)" +
                 more + "}");
  };
  // Each list mixes good and bad elements. The video attachment has an unknown kind, the second
  // message a time without a zone and the second history entry an unknown status; these drop out.
  // The audio attachment stays, losing only its http address.
  const std::string lists = withA(
      R"(,"attachments":[{"id":"@B","kind":"image","ordinal":1,"contentType":"image/png","bytes":5,"state":"stored",)"
      R"("url":"https://s/get/1"},{"id":"@B","kind":"video","ordinal":1,"contentType":"v","bytes":5,"state":"s"},)"
      R"({"id":"@B","kind":"audio","ordinal":1,"contentType":"audio/mp4","bytes":9,"state":"s","url":"http://s/a"}],)"
      R"("messages":[{"id":"@B","author":"You","body":"hi","at":"2025-02-03T04:05:06Z"},)"
      R"({"id":"@B","author":"you","body":"late","at":"2025-02-03T04:05:06"}],)"
      R"("history":[{"status":"acknowledged","by":"you","at":"2025-02-03T04:05:06Z"},)"
      R"({"status":"nope","by":"x","at":"2025-02-03T04:05:06Z"},{"status":"fixed","by":"them","at":"2025-02-03T04:05:06Z"}])");
  auto detail = Wire::reportDetailAnswer(base::bytesOf(page("fixed", "2025-02-03T04:05:06Z", lists)));
  ASSERT_TRUE(detail);
  // The page carries no "olderMessages", which reads as false here. The answer with messages alone
  // requires that member.
  EXPECT_FALSE(detail->olderMessages);
  ASSERT_EQ(detail->attachments.size(), 2u);
  EXPECT_EQ(detail->attachments[0].url, "https://s/get/1");
  EXPECT_EQ(detail->attachments[1].url, std::nullopt) << "a read address that is not https is never used";
  ASSERT_EQ(detail->messages.size(), 1u);
  // An author text other than the exact "you" does not cost the message, as an unknown attachment
  // kind costs the attachment: "You" is read as the other side.
  EXPECT_EQ(detail->messages[0].author, ReportAuthor::tallowmere) << "\"You\" is not the person";
  // The middle value tells whether the person made the change: "you" gives true and "them" gives
  // false. The entry with the status "nope" between them leaves no gap.
  EXPECT_EQ(detail->history, (std::vector<ReportDetail::Change>{{ReportStatus::acknowledged, true, feb3},
                                                                {ReportStatus::fixed, false, feb3}}));
  // The lists are the ones that read above, so the failure comes from the page's status alone, and
  // on the next line from its creation time without a zone.
  EXPECT_FALSE(Wire::reportDetailAnswer(base::bytesOf(page("new", "2025-02-03T04:05:06Z", lists))));
  EXPECT_FALSE(Wire::reportDetailAnswer(base::bytesOf(page("fixed", "2025-02-03T04:05:06", lists))));
}

TEST(ReportMessageAnswers, ReadByTheirRules) {
  const std::string message = withA(R"({"id":"@A","author":"you","body":"b","at":"2025-02-03T04:05:06Z"})");
  EXPECT_EQ(Wire::reportMessageAnswer(base::bytesOf(message)), (ReportMessage{reportA, ReportAuthor::you, "b", feb3}));
  // Inside a list an unreadable time drops one message; here the message is the whole answer, so
  // nothing is left.
  EXPECT_FALSE(Wire::reportMessageAnswer(base::bytesOf(withA(R"({"id":"@A","author":"you","body":"b","at":"x"})"))));
  EXPECT_EQ(Wire::reportMessagesAnswer(base::bytesOf(R"({"messages":[)" + message + R"(],"olderMessages":true})")),
            (ReportMessagesPage{{{reportA, ReportAuthor::you, "b", feb3}}, true}));
  EXPECT_FALSE(Wire::reportMessagesAnswer(base::bytesOf(R"({"messages":[]})"))) << "olderMessages is required here";
  // Read back as a body, a new message needs "clientId" exactly.
  EXPECT_FALSE(Wire::reportMessageAnswer(base::bytesOf(R"({"clientID":"x","body":"b"})")));
}

TEST(UnseenReportsAnswer, ReadsEveryReadableRowWhateverTheCount) {
  // The count says 7 while three rows are sent and two can be read. The number has to be present
  // but is not held against the rows. The middle row drops out because "Reply" is not the exact
  // word.
  auto rows = Wire::unseenReportsAnswer(base::bytesOf(withA(
      R"({"count":7,"reports":[{"id":"@A","supportId":"TM-1","change":"reply","changedAt":"2025-02-03T04:05:06Z"},)"
      R"({"id":"@A","supportId":"TM-1","change":"Reply","changedAt":"2025-02-03T04:05:06Z"},)"
      R"({"id":"@B","supportId":"TM-2","change":"status","changedAt":"2025-02-03T04:05:06.001Z"}]})")));
  ASSERT_TRUE(rows);
  // The fraction .001 in the last row is kept as one millisecond, so the moments are not cut to
  // whole seconds.
  EXPECT_EQ(*rows, (std::vector<UnseenReport>{{reportA, "TM-1", ReportChange::reply, feb3},
                                              {reportB, "TM-2", ReportChange::status, feb3 + 1ms}}));
  EXPECT_FALSE(Wire::unseenReportsAnswer(base::bytesOf(R"({"reports":[]})"))) << "count is required";
  // This expects a value that is present and false. The next line expects no value at all, because
  // "reportEmails" is missing; the two must not be taken for the same result.
  EXPECT_EQ(Wire::reportSettingsAnswer(base::bytesOf(R"({"usageReporting":true,"reportEmails":false})")), false);
  EXPECT_FALSE(Wire::reportSettingsAnswer(base::bytesOf(R"({"usageReporting":true})")));
}

}  // namespace
