// The data side of the service double answers the same through its loopback front, over the
// program's own HTTPS client and libcurl, as it does in process: objects, the change feed,
// tombstones, seals, recording files in parts and ranged reads, refusals, one-shot faults.

#include <gtest/gtest.h>

#include <cctype>
#include <set>

#include "base/Clock.hpp"
#include "base/EnumText.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"
#include "platform/ServiceDouble/tests/FrontFixture.hpp"

namespace tallowmere::testing {
namespace {

// Plays one fixed script of service calls twice, once against the double in process and once
// through its front, and compares what came back as text. Each step turns its answer into a line
// made of the step's name and its outcome, so the two runs can be compared index by index and a
// few lines can also be pinned to literal values. The steps build on each other: revisions, upload
// ids and storage addresses from earlier calls feed later ones, so a step moved or inserted can
// change the lines after it. The request logs of both doubles are compared afterwards, and a
// separate test covers storage addresses over the front alone.
std::string dataConformanceNothing(const auto&) { return ""; }
// Bytes are quoted and a missing value is not, so an empty body prints as a pair of quotes and
// stays distinct from none.
std::string dataConformanceBytes(const std::optional<base::Bytes>& bytes) {
  return bytes ? "\"" + base::textOf(*bytes) + "\"" : "none";
}

// One double with an account, reached in process or through its front.
struct DataReached : FrontReached {
  std::string token;
  // Both runs sign up with the same literals, because the device id is printed in object rows and
  // has to match between them.
  explicit DataReached(bool throughFront) : FrontReached(throughFront) {
    token = signUp("ada@example.com", "a0000000-0000-4000-8000-00000000000a", "d0000000-0000-4000-8000-00000000000d");
  }
};

std::vector<std::string> dataConformanceRun(DataReached& reached) {
  ServiceClient& client = reached.client();
  FakeService& service = *reached.service;
  const std::string& token = reached.token;
  std::vector<std::string> lines;
  // The step's name leads the line, so a mismatch says which step differed and pinned lines can be
  // looked up whole.
  auto note = [&](const std::string& step, std::string line) { lines.push_back(step + ": " + std::move(line)); };
  const std::string now = Wire::momentText(reached.clock.now());
  const base::UUID record = *base::UUID::fromText("10000000-0000-4000-8000-000000000001");
  const base::UUID other = *base::UUID::fromText("20000000-0000-4000-8000-000000000002");
  const base::UUID audio = *base::UUID::fromText("30000000-0000-4000-8000-000000000003");
  // Only the presence of a read address is printed, never the address itself, since addresses
  // differ between the two ways of reaching the double.
  auto row = [](const SyncObjectRow& r) {
    return std::string(base::toText(r.kind)) + " r" + std::to_string(r.revision) + " size " + std::to_string(r.size) +
           " device " + Wire::idText(r.deviceID) + " created " + r.createdAt + (r.deletedAt ? " deleted" : "") +
           (r.downloadURL ? " readable" : "") + (r.deletionSeal ? " sealed " + Wire::base64url(*r.deletionSeal) : "");
  };
  auto revision = [](std::int64_t r) { return std::to_string(r); };

  // The last two numbers are the size and the revision the upload builds on: 5 for the bytes of
  // "first", and 0 because nothing is stored yet.
  const SyncUpload first{SyncObjectKind::details, record, record, now, now, "sealed", 1, 5, 0};
  auto started = client.objects().startUpload(token, first);
  // Either form of address counts, the front's with /storage/ in it or the in-process fake-storage
  // scheme, so both runs print 1.
  note("start", frontLine(started, [](const StartedUpload& s) {
         return std::to_string(s.url.find("/storage/") != std::string::npos || s.url.starts_with("fake-storage://"));
       }));
  const std::string uploadURL = started ? started->url : "";
  // A commit refused for missing bytes does not end the upload: the same id is committed after the
  // put and gets revision 1.
  note("commit without bytes", frontLine(client.objects().commitUpload(token, started->uploadID), revision));
  note("put", frontDone(client.objects().putObject(base::bytesOf("first"), uploadURL)));
  note("commit", frontLine(client.objects().commitUpload(token, started->uploadID), revision));
  note("commit again", frontLine(client.objects().commitUpload(token, started->uploadID), revision));
  auto stored = client.objects().object(token, SyncObjectKind::details, record);
  note("object", frontLine(stored, row));
  // Kept beyond this read, because the same address is tried again once the object has been
  // deleted.
  const std::string download = stored && stored->downloadURL ? *stored->downloadURL : "";
  note("read", frontLine(client.objects().getObject(download), dataConformanceBytes));
  note("put through the read address", frontDone(client.objects().putObject(base::bytesOf("x"), download)));
  // An address works in one direction only. Writing to a read address is refused with 403, while
  // reading an upload address succeeds with no bytes.
  note("read the upload address", frontLine(client.objects().getObject(uploadURL), dataConformanceBytes));
  note("object never stored", frontLine(client.objects().object(token, SyncObjectKind::image, other), row));
  // Builds on revision 0 again although the record now stands at revision 1.
  note("stale base", frontLine(client.objects().startUpload(token, SyncUpload{SyncObjectKind::details, record, record,
                                                                              now, now, "sealed", 1, 5, 0}),
                               dataConformanceNothing<StartedUpload>));
  note("no token", frontLine(client.objects().object("", SyncObjectKind::details, record), row));

  // The second record, with a recording file in two parts.
  auto second = client.objects().startUpload(
      token, SyncUpload{SyncObjectKind::details, other, other, now, now, "sealed", 1, 3, 0});
  (void)client.objects().putObject(base::bytesOf("two"), second ? second->url : "");
  // If the start failed, a default id is sent instead, so the script still yields a line here and
  // both runs keep the same number of lines.
  note("second commit",
       frontLine(client.objects().commitUpload(token, second ? second->uploadID : base::UUID{}), revision));
  // A file of 233 bytes that belongs to the second record. It travels as two parts, 204 bytes and
  // then the remaining 29.
  const RecordingUpload file{SyncObjectKind::audio, audio, other, now, now, "m4a", 1, 233, 0, 100};
  auto recording = client.recordings().startRecordingUpload(token, file);
  note("recording start", frontLine(recording, dataConformanceNothing<base::UUID>));
  // Only the size differs from the accepted file, so the refusal can come from nothing else.
  RecordingUpload odd = file;
  odd.size = 205;
  note("recording of no sealed size",
       frontLine(client.recordings().startRecordingUpload(token, odd), dataConformanceNothing<base::UUID>));
  const base::UUID uploadID = recording.value_or(base::UUID{});
  auto parts = client.recordings().partAddresses(token, uploadID, 1, 2);
  // The count and the first part number are enough to compare; the addresses themselves would
  // differ between runs.
  note("part addresses", frontLine(parts, [](const std::vector<UploadPartAddress>& p) {
         return std::to_string(p.size()) + " from " + std::to_string(p.empty() ? 0 : p.front().part);
       }));
  note("part addresses past the end", frontLine(client.recordings().partAddresses(token, uploadID, 1, 3),
                                                dataConformanceNothing<std::vector<UploadPartAddress>>));
  const std::string part1 = parts && parts->size() == 2 ? (*parts)[0].url : "";
  const std::string part2 = parts && parts->size() == 2 ? (*parts)[1].url : "";
  // Byte i is the letter at i modulo 26, so a range read shows its own offset: offset 10 is k, and
  // offset 220 is m because 220 - 208 = 12.
  base::Bytes whole(233);
  for (std::size_t i = 0; i < whole.size(); ++i) whole[i] = static_cast<std::uint8_t>('a' + i % 26);
  // One byte short of the 204 that part 1 must have. The refusal leaves the address usable, as the
  // full part goes through it below.
  note("part of a wrong length",
       frontDone(client.recordings().putPart(base::Bytes(whole.begin(), whole.begin() + 203), part1)));
  // The later part goes first, so the commit that follows finds a gap at part 1, and the list of
  // held parts has to come back by number, not by arrival.
  note("part 2", frontDone(client.recordings().putPart(base::Bytes(whole.begin() + 204, whole.end()), part2)));
  note("commit with a part missing", frontLine(client.objects().commitUpload(token, uploadID), revision));
  note("part 1", frontDone(client.recordings().putPart(base::Bytes(whole.begin(), whole.begin() + 204), part1)));
  note("parts held",
       frontLine(client.recordings().uploadedParts(token, uploadID), [](const std::vector<UploadedPart>& p) {
         std::string text;
         for (const auto& part : p) text += std::to_string(part.part) + ":" + std::to_string(part.size) + " ";
         return text;
       }));
  note("recording commit", frontLine(client.objects().commitUpload(token, uploadID), revision));
  auto file1 = client.objects().object(token, SyncObjectKind::audio, audio);
  note("recording row", frontLine(file1, row));
  const std::string fileURL = file1 && file1->downloadURL ? *file1->downloadURL : "";
  // The end is exclusive: 10 to 20 gives ten bytes, k to t.
  note("range", frontLine(client.recordings().getRange(fileURL, {10, 20}), dataConformanceBytes));
  note("tail", frontLine(client.recordings().getRange(fileURL, {220, 233}), dataConformanceBytes));
  // One byte beyond the 233 stored. The answer is none, not a range cut down to what exists.
  note("past the end", frontLine(client.recordings().getRange(fileURL, {220, 234}), dataConformanceBytes));
  note("abort of a finished upload", frontDone(client.recordings().abortUpload(token, uploadID)));

  // Asks for at most two changes after revision 0. Revisions 1 and 2 come back, each with a read
  // address, and more is 1 because the recording's revision 3 is still to come.
  note("changes", frontLine(client.objects().changes(token, 0, 2), [](const SyncChangesPage& page) {
         std::string text;
         for (const auto& r : page.changes) text += std::to_string(r.revision) + (r.downloadURL ? "+" : "") + " ";
         return text + "next " + std::to_string(page.nextAfter) + " more " + std::to_string(page.hasMore);
       }));
  // The newest revision is 3 here, so a position of 99 is refused instead of being answered with
  // an empty page.
  note("changes ahead", frontLine(client.objects().changes(token, 99, 2), dataConformanceNothing<SyncChangesPage>));

  const base::Bytes seal(28, 0x5E);
  // Names revision 1, the one the record stands at, and the deletion takes a revision of its own,
  // 4.
  note("tombstone", frontLine(client.objects().tombstone(token, SyncObjectKind::details, record, record, 1, now, seal,
                                                         {{other, base::Bytes(32, 1)}}),
                              revision));
  note("tombstone row", frontLine(client.objects().object(token, SyncObjectKind::details, record), row));
  // The object already carries this seal from the tombstone, and even the same bytes sent again
  // are a conflict.
  note("seal again",
       frontLine(client.objects().sealDeletion(token, SyncObjectKind::details, record, seal, now), revision));
  note("read after deletion", frontLine(client.objects().getObject(download), dataConformanceBytes));

  service.changeKnobs([](DoubleKnobs& knobs) {
    // The 7 is the wait the client reports, seen in the line as "after 7".
    knobs.failsNextRequest = DoubleFault{{"GET", "/v1/changes"}, 429, "sync.slow_down", 7};
  });
  note("one-shot 429", frontLine(client.objects().changes(token, 0, 2), dataConformanceNothing<SyncChangesPage>));
  // The knob is not reset in between, so this success shows that the fault was used up by one
  // request.
  note("after the 429", frontLine(client.objects().changes(token, 0, 1), dataConformanceNothing<SyncChangesPage>));
  // An empty method with the path "storage" catches the range read below. The client reports a
  // storage 503 as unreachable, so neither the code nor the wait shows in the line.
  service.changeKnobs([](DoubleKnobs& knobs) { knobs.failsNextRequest = DoubleFault{{"", "storage"}, 503, "x", 9}; });
  note("one-shot 503", frontLine(client.recordings().getRange(fileURL, {0, 1}), dataConformanceBytes));

  // Builds on revision 2, which the second record got from its first commit.
  auto third = client.objects().startUpload(
      token, SyncUpload{SyncObjectKind::details, other, other, now, now, "sealed", 1, 5, 2});
  (void)client.objects().putObject(base::bytesOf("three"), third ? third->url : "");
  // Set after the bytes are put, so that the commit is the request that loses its answer. The
  // client sees only unreachable and must read the object to learn what happened.
  service.changeKnobs([](DoubleKnobs& knobs) { knobs.losesNextAnswer = DoubleRequestMatch{"POST", "/v1/uploads/"}; });
  note("commit with its answer lost",
       frontLine(client.objects().commitUpload(token, third ? third->uploadID : base::UUID{}), revision));
  note("the lost commit stood", frontLine(client.objects().object(token, SyncObjectKind::details, other), row));

  // This stays on, so the outage has to be the last step; any call added after it would meet the
  // same outage.
  service.changeKnobs([](DoubleKnobs& knobs) { knobs.unreachable = true; });
  note("outage", frontLine(client.objects().changes(token, 0, 2), dataConformanceNothing<SyncChangesPage>));
  return lines;
}

TEST(DoubleDataConformance, TheFrontAnswersTheDataSideAsTheDoubleDoesInProcess) {
  DataReached inProcess(false), throughFront(true);
  const auto expected = dataConformanceRun(inProcess);
  const auto served = dataConformanceRun(throughFront);
  // Stops the test on unequal lengths, since the loop below indexes both lists by the same number.
  ASSERT_EQ(served.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(served[i], expected[i]);

  // A few lines pinned, so that both runs agreeing on a fault would still show.
  const std::set<std::string> pinned(expected.begin(), expected.end());
  // Whole lines are matched, including the trailing space where a step prints no value, as in
  // "after the 429: ok ". Checking the in-process run is enough, because the served lines were
  // compared with it above.
  for (const auto* line : {"commit without bytes: 400 sync.upload_missing",
                           "commit: ok 1",
                           "read: ok \"first\"",
                           "put through the read address: 403 storage.refused",
                           "read the upload address: ok none",
                           "recording of no sealed size: 400 request.invalid",
                           "part of a wrong length: 403 storage.refused",
                           "commit with a part missing: 400 sync.part_missing",
                           "parts held: ok 1:204 2:29 ",
                           "recording commit: ok 3",
                           "range: ok \"klmnopqrst\"",
                           "past the end: ok none",
                           "abort of a finished upload: 404 request.not_found",
                           "changes: ok 1+ 2+ next 2 more 1",
                           "changes ahead: 409 sync.unknown_revision",
                           "tombstone: ok 4",
                           "seal again: 409 sync.conflict",
                           "one-shot 429: 429 sync.slow_down after 7",
                           "after the 429: ok ",
                           "one-shot 503: unreachable",
                           "commit with its answer lost: unreachable",
                           "outage: unreachable",
                           "no token: 401 account.session_expired"})
    EXPECT_TRUE(pinned.contains(line)) << line;

  // The double logs the client's bodies exactly as it encodes them in process, and never the bytes
  // put to storage.
  const auto inProcessLog = inProcess.service->requests();
  const auto servedLog = throughFront.service->requests();
  // Entries are paired by position, so both runs must have sent the same number of requests in the
  // same order.
  ASSERT_EQ(servedLog.size(), inProcessLog.size());
  for (std::size_t i = 0; i < servedLog.size(); ++i) {
    if (servedLog[i].path.starts_with("/v1/sign-up/")) continue;  // the challenge's id is random
    EXPECT_EQ(servedLog[i].method, inProcessLog[i].method) << i;
    EXPECT_EQ(servedLog[i].body, inProcessLog[i].body) << i << " " << servedLog[i].path;
    if (servedLog[i].path == "storage") {
      EXPECT_TRUE(servedLog[i].body.empty()) << i;
    }
    // Paths under this route are left out of the comparison, but their methods and bodies are
    // still compared above.
    if (!servedLog[i].path.starts_with("/v1/uploads/")) {
      EXPECT_EQ(servedLog[i].path, inProcessLog[i].path) << i;
    }
  }
}

// A storage token is read from the path by the front itself: letters keep their case, and a token
// that differs only in case opens nothing.
TEST(DoubleDataConformance, StorageTokensKeepTheirCaseOverTheWire) {
  DataReached reached(true);
  ServiceClient& client = reached.client();
  const base::UUID record = base::UUID::random();
  const std::string now = Wire::momentText(reached.clock.now());
  auto started = client.objects().startUpload(
      reached.token, SyncUpload{SyncObjectKind::details, record, record, now, now, "s", 1, 2, 0});
  ASSERT_TRUE(started);
  EXPECT_TRUE(started->url.starts_with(reached.front->address() + "storage/")) << started->url;
  std::string flipped = started->url;
  auto& last = flipped.back();
  // Changes just the last character, and always to a different one: k becomes K, K becomes k, and
  // a digit such as 7 becomes A.
  last = std::isupper(static_cast<unsigned char>(last))   ? static_cast<char>(std::tolower(last))
         : std::islower(static_cast<unsigned char>(last)) ? static_cast<char>(std::toupper(last))
                                                          : (last == 'A' ? 'B' : 'A');
  EXPECT_EQ(frontDone(client.objects().putObject(base::bytesOf("ok"), flipped)), "403 storage.refused");
  // The altered address is tried first, so this also shows that a refused put does not use up the
  // real one.
  EXPECT_EQ(frontDone(client.objects().putObject(base::bytesOf("ok"), started->url)), "ok");
  // The first commit in a fresh account gets revision 1.
  EXPECT_EQ(client.objects().commitUpload(reached.token, started->uploadID), 1);
}

}  // namespace
}  // namespace tallowmere::testing
