/*
 * Pins down, byte for byte, the multipart body sent for one audio part, and how the service's
 * answer and its allowance header are read back. The multipart tests start from one shared request
 * and change their own copy of it. The reading tests walk through tables in which an empty
 * optional stands for input that must be refused as a whole, and a failing row names itself in the
 * message.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Transcription/AllowanceHeader.hpp"
#include "core/Transcription/Requests/MultipartBody.hpp"
#include "core/Transcription/Requests/ParsedReply.hpp"

namespace {

using tallowmere::AllowanceHeader;
using tallowmere::MultipartBody;
using tallowmere::ParsedReply;
using tallowmere::TranscriptionRequest;
using ReplySegment = ParsedReply::Segment;

// The audio holds a zero byte, a CR LF pair and 0xff, so a body built through null-terminated text
// or with converted line ends would no longer match. The two clips differ in length to cover both
// forms of base64 padding: the 4 bytes "RIFF" become UklGRg== and the 2 bytes "ab" become YWI=.
TranscriptionRequest twoReferences() {
  return TranscriptionRequest{
      .baseURL = "https://speech.example/",
      .model = "model-a",
      .audio = {0x00, 0x01, '\r', '\n', 0xff},
      .references = {{"voice 1", base::bytesOf("RIFF")}, {"voice 2", base::bytesOf("ab")}},
  };
}

TEST(MultipartBody, IsExactlyTheFieldsInOrderThenTheFileThenTheClosingLine) {
  auto body = MultipartBody::make(twoReferences(), "B-1");
  ASSERT_TRUE(body);
  // Each speaker name stands directly before its own clip, so the pairs are matched by order
  // alone, and the file comes last. The audio at the end is built with its length, 5, because it
  // begins with a zero byte, where a string made from the bare literal would stop.
  const std::string expected =
      "--B-1\r\nContent-Disposition: form-data; name=\"model\"\r\n\r\nmodel-a\r\n"
      "--B-1\r\nContent-Disposition: form-data; name=\"response_format\"\r\n\r\ndiarized_json\r\n"
      "--B-1\r\nContent-Disposition: form-data; name=\"chunking_strategy\"\r\n\r\nauto\r\n"
      "--B-1\r\nContent-Disposition: form-data; name=\"known_speaker_names[]\"\r\n\r\nvoice 1\r\n"
      "--B-1\r\nContent-Disposition: form-data; name=\"known_speaker_references[]\"\r\n\r\n"
      "data:audio/wav;base64,UklGRg==\r\n"
      "--B-1\r\nContent-Disposition: form-data; name=\"known_speaker_names[]\"\r\n\r\nvoice 2\r\n"
      "--B-1\r\nContent-Disposition: form-data; name=\"known_speaker_references[]\"\r\n\r\n"
      "data:audio/wav;base64,YWI=\r\n"
      "--B-1\r\nContent-Disposition: form-data; name=\"file\"; filename=\"part.m4a\"\r\n"
      "Content-Type: audio/mp4\r\n\r\n" +
      std::string("\x00\x01\r\n\xff", 5) + "\r\n--B-1--\r\n";
  EXPECT_EQ(base::textOf(body->bytes), expected);
  EXPECT_EQ(body->contentType, "multipart/form-data; boundary=B-1");
}

TEST(MultipartBody, WithoutReferencesHasFourPartsEndingWithTheFile) {
  auto request = twoReferences();
  request.references.clear();
  auto body = MultipartBody::make(request, "B");
  ASSERT_TRUE(body);
  const auto text = base::textOf(body->bytes);
  std::vector<std::string> names;
  // The space at the front of the pattern keeps filename=" from being taken for a field name. The
  // pattern is 7 characters long, so the name runs from at + 7 up to the next quote.
  for (auto at = text.find(" name=\""); at != std::string::npos; at = text.find(" name=\"", at + 1))
    names.push_back(text.substr(at + 7, text.find('"', at + 7) - at - 7));
  EXPECT_EQ(names, (std::vector<std::string>{"model", "response_format", "chunking_strategy", "file"}));
}

// Such texts are refused outright, not escaped or shortened. The boundary stands unquoted in the
// content type, so a space would cut it off there, and the multipart standard allows it at most 70
// characters, which is why 71 is tried.
TEST(MultipartBody, TextsThatCouldBreakOutOfTheirFieldAreRefused) {
  struct Case {
    const char* name;
    std::string model;
    std::string reference;
    std::string boundary;
  };
  const std::vector<Case> cases{
      {"line feed in the model", "model\nX", "voice", "B"},
      {"carriage return in a speaker name", "model", "voice\r", "B"},
      {"quote in a speaker name", "model", "vo\"ice", "B"},
      {"other control character", "model", "vo\x01ice", "B"},
      {"empty boundary", "model", "voice", ""},
      {"boundary with a space", "model", "voice", "a b"},
      {"boundary too long", "model", "voice", std::string(71, 'b')},
  };
  for (const auto& c : cases) {
    auto request = twoReferences();
    request.model = c.model;
    // The bad name goes into the second reference, so a check that looked at the first one alone
    // would not pass.
    request.references[1].name = c.reference;
    EXPECT_FALSE(MultipartBody::make(request, c.boundary)) << c.name;
  }
}

TEST(MultipartBody, FreshBoundariesAreUpperCaseAndNeverRepeat) {
  auto first = MultipartBody::freshBoundary();
  auto second = MultipartBody::freshBoundary();
  EXPECT_NE(first, second);
  // The prefix "Tallowmere-" is 11 characters long. The length is asserted before substr(11),
  // which throws on a shorter string, and the prefix is skipped because its own lower-case
  // letters, such as "a" and "e", would be found by the search.
  ASSERT_EQ(first.size(), 11u + 36u);
  EXPECT_TRUE(first.starts_with("Tallowmere-"));
  EXPECT_EQ(first.substr(11).find_first_of("abcdef"), std::string::npos) << first;
  // A generated boundary has to pass the same check as one given by hand; its 47 characters stay
  // below the limit of 70.
  EXPECT_TRUE(MultipartBody::make(twoReferences(), first));
}

TEST(ParsedReply, ReadsTheSegmentsOfAnAnswerOrNothing) {
  struct Case {
    const char* name;
    std::string body;
    // Nothing here means that parse must refuse the body; an empty list means an answer that was
    // read and holds no segments.
    std::optional<std::vector<ReplySegment>> segments;
  };
  const std::vector<Case> cases{
      {"empty list", R"({"segments": []})", std::vector<ReplySegment>{}},
      {"full segment, other keys ignored",
       R"({"text": "x", "segments": [{"speaker": "A", "start": 1.5, "end": 3, "text": "hello", "id": 4}]})",
       std::vector<ReplySegment>{{"A", 1.5, 3, "hello"}}},
      {"missing and mistyped members read as defaults",
       R"({"segments": [{"start": "one", "end": 2}, {"speaker": 7, "text": 5}]})",
       std::vector<ReplySegment>{{"?", 0, 2, ""}, {"?", 0, 0, ""}}},
      {"text trimmed of spaces and line breaks", R"({"segments": [{"speaker": "B", "text": " \n word\u00a0\r\n"}]})",
       std::vector<ReplySegment>{{"B", 0, 0, "word"}}},
      {"text trimmed of every Unicode white space, narrow and medium no-break spaces too",
       R"({"segments": [{"speaker": "B", "text": "\u202f\u205f\u3000 two words\u2009\u205f\u202f"}]})",
       std::vector<ReplySegment>{{"B", 0, 0, "two words"}}},
      {"start after end kept as it comes", R"({"segments": [{"speaker": "A", "start": 9, "end": 2, "text": "x"}]})",
       std::vector<ReplySegment>{{"A", 9, 2, "x"}}},
      {"no segments key", R"({"text": "hello"})", std::nullopt},
      {"segments not a list", R"({"segments": {}})", std::nullopt},
      {"top-level list", R"([{"segments": []}])", std::nullopt},
      {"a non-object element", R"({"segments": [{"speaker": "A"}, 3]})", std::nullopt},
      {"not JSON", "Internal error", std::nullopt},
  };
  for (const auto& c : cases) {
    auto reply = ParsedReply::parse(base::bytesOf(c.body));
    if (!c.segments) {
      EXPECT_FALSE(reply) << c.name;
      continue;
    }
    // Ends the test here if nothing was read, since the next line reaches into the optional.
    ASSERT_TRUE(reply) << c.name;
    EXPECT_EQ(reply->segments, *c.segments) << c.name;
  }
}

TEST(ParsedReply, LabelsAreTheSpeakersInOrderOfFirstAppearance) {
  // A speaks again after B; that third segment adds no label, so four segments give three.
  ParsedReply reply{{{"A", 0, 1, ""}, {"B", 1, 2, ""}, {"A", 2, 3, ""}, {"C", 3, 4, ""}}};
  EXPECT_EQ(reply.labels(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST(AllowanceHeader, ReadsUsedAndAllowedSecondsOrNothing) {
  struct Case {
    std::string name;
    std::string value;
    std::optional<AllowanceHeader> expected;
  };
  // Empty pieces between slashes are ignored, so "90//600" reads like "90/600", while "1/2/3" has
  // a number too many. One sign is accepted if the number is not negative: "+90" is 90 and "-0" is
  // 0, but "-1" and "+-0" are refused. Blanks may surround a number but not split it, and the
  // 20-digit value is refused because it exceeds 64 bits.
  const std::vector<Case> cases{
      {"X-Tallowmere-Allowance", "90/600", AllowanceHeader{90, 600}},
      {"x-tallowmere-allowance", "90/600", AllowanceHeader{90, 600}},
      {"X-Tallowmere-Allowance", " 90 / 600\t", AllowanceHeader{90, 600}},
      {"X-Tallowmere-Allowance", "90//600", AllowanceHeader{90, 600}},
      {"X-Tallowmere-Allowance", "+90/600", AllowanceHeader{90, 600}},
      {"X-Tallowmere-Allowance", "36000/36000", AllowanceHeader{36000, 36000}},
      {"X-Tallowmere-Allowance", "90", std::nullopt},
      {"X-Tallowmere-Allowance", "1/2/3", std::nullopt},
      {"X-Tallowmere-Allowance", "-1/600", std::nullopt},
      {"X-Tallowmere-Allowance", "-0/600", AllowanceHeader{0, 600}},
      {"X-Tallowmere-Allowance", "+-0/0", std::nullopt},
      {"X-Tallowmere-Allowance", "-+0/0", std::nullopt},
      {"X-Tallowmere-Allowance", "90/++600", std::nullopt},
      {"X-Tallowmere-Allowance", "90/+", std::nullopt},
      {"X-Tallowmere-Allowance", "1e2/600", std::nullopt},
      {"X-Tallowmere-Allowance", "", std::nullopt},
      {"X-Tallowmere-Allowance", "9 0/600", std::nullopt},
      {"X-Tallowmere-Allowance", "99999999999999999999/600", std::nullopt},
      {"X-Other", "90/600", std::nullopt},
  };
  for (const auto& c : cases) {
    // The unrelated header makes the reader find its own among others. This map compares names
    // with case, so the lower-case spelling is found only if the reader itself ignores case.
    std::map<std::string, std::string> headers{{"Content-Type", "application/json"}, {c.name, c.value}};
    EXPECT_EQ(AllowanceHeader::read(headers), c.expected) << c.name << ": " << c.value;
  }
}

}  // namespace
