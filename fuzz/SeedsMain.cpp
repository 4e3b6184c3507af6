// Writes the seeds of the fuzz targets that read documents and answers, each made by the
// program's own writer (the service double's answers, the stored documents' codecs), so that
// the seeds follow the formats as they change:
//
//   fuzz_seeds FOLDER      writes FOLDER/<target>/<name>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Diagnostics/CrashReport.hpp"
#include "core/Formats/DetailsFileKinds.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/Formats/RecordingDetailsCoding.hpp"
#include "core/Reports/ReportDraft.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/RulesObjectsWire.hpp"
#include "core/ServiceRules/RulesReportsWire.hpp"
#include "core/ServiceRules/RulesSharesWire.hpp"
#include "core/ServiceRules/RulesWire.hpp"
#include "core/Sharing/PartnersFile.hpp"
#include "core/Sharing/ShareLink.hpp"
#include "core/Sharing/ShareManifest.hpp"
#include "core/Transcript/Transcript.hpp"
#include "core/Updates/ReleaseNotes.hpp"
#include "fuzz/FuzzSamples.hpp"
#include "packages/events/Events.hpp"
#include "packages/formats/JSONLinesFile.hpp"
#include "packages/formats/VersionedFile.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tallowmere;
namespace D = RulesWire;

// Holds the root folder and turns one seed into one file below it. The groups of seeds further
// down share one instance and keep no other state, so their order doesn't matter as long as no two
// use the same target and name: the later file would replace the earlier.
class Seeds {
 public:
  explicit Seeds(fs::path folder) : folder_(std::move(folder)) {}
  // The folder is made first because an ofstream creates none; one that exists already is no
  // error. Binary mode keeps sealed bytes and line ends as given, and the temporary stream closes
  // at the end of its statement, so the file is closed on return. Target and name must be
  // relative, since joining an absolute path would drop the root.
  void put(const std::string& target, const std::string& name, std::string_view bytes) {
    fs::create_directories(folder_ / target);
    std::ofstream(folder_ / target / name, std::ios::binary) << bytes;
  }
  // The body must be one the encoder can write, since its result is used at once. "row" becomes
  // service-answers/row.json.
  void answer(const std::string& name, const marlowgate::JSONObject& body) {
    put("service-answers", name + ".json", base::textOf(*Wire::encode(body)));
  }
  // Doesn't go through put, because the queue's own writer takes a path and writes the file
  // itself. So the folder is made here, and the name must bring its own extension.
  void events(const std::string& name, const std::vector<marlowgate::QueuedEvent>& events) {
    fs::create_directories(folder_ / "event-queue");
    (void)marlowgate::JSONLinesFile::replace(events, folder_ / "event-queue" / name, marlowgate::Events::kind(),
                                             fuzz::samples::id(1));
  }
  // Record is deduced from both the record and its kind, so a kind for another type doesn't
  // compile.
  template <typename Record>
  void document(const std::string& target, const std::string& name, const Record& record,
                const marlowgate::FileKind<Record>& kind) {
    put(target, name + ".json", *marlowgate::VersionedFile::encode(record, kind, fuzz::samples::id(1)));
  }

 private:
  fs::path folder_;
};

// The fuzz target hands its input to every reader in turn, so a seed's name only tells people
// which answer it holds.
void serviceAnswers(Seeds& seeds) {
  using namespace fuzz::samples;
  seeds.answer("challenge", D::challengeAnswer(id(2)));
  seeds.answer("session", D::sessionAnswer(session()));
  seeds.answer("sign-in", D::signInAnswer({session(), id(3), "someone@example.org", true}));
  seeds.answer("keys-recovery", D::keysRecoveryAnswer(moment()));
  seeds.answer("account-settings", D::accountSettingsAnswer(true));
  seeds.answer("wrong-codes", D::wrongCodesAnswer(2));
  seeds.answer("pending", D::pendingAnswer({{id(4), "linux", "ThinkPad", moment()}}));
  // One device with its optional fields filled and one without them, so both forms are in the
  // seed.
  seeds.answer("devices", D::devicesAnswer({{id(5), "linux", "ThinkPad", moment(), moment(), id(6), moment(), true},
                                            {id(7), "web", std::nullopt, moment(), moment(), {}, {}, false}}));
  seeds.answer("handover", D::handoverAnswer("123456", moment()));
  seeds.answer("revision", D::revisionAnswer(12));
  seeds.answer("row", D::rowAnswer(liveRow()));
  seeds.answer("changes", D::changesAnswer({{liveRow(), tombstoneRow()}, 41, true}));
  seeds.answer("recording-upload", D::recordingUploadAnswer(id(8), moment()));
  seeds.answer("share-claim", D::shareClaimAnswer(moment()));
  seeds.answer("unseen-reports", D::unseenReportsAnswer({{id(9), "TM-1234", UnseenReport::Change::reply, moment()}}));
  seeds.answer("report-messages", D::reportMessagesAnswer({{}, true}));
}

void changeFeed(Seeds& seeds) {
  using namespace fuzz::samples;
  seeds.put("change-feed", "changes.json",
            base::textOf(*Wire::encode(D::changesAnswer({{liveRow(), tombstoneRow()}, 41, true}))));
  // Raw sealed bytes rather than a JSON document, hence put and a name without an extension.
  const auto sealed = sealedObject(base::bytesOf(receiptText()), 81);
  seeds.put("change-feed", "sealed-object", base::textOf(*sealed));
}

void sharingDocuments(Seeds& seeds) {
  using namespace fuzz::samples;
  seeds.put("sharing-documents", "link", ShareLink::make("https://tallowmere.example/", id(10), shareKey()));
  seeds.document("sharing-documents", "manifest", manifest(), ShareManifest::kind());
  seeds.put("sharing-documents", "partners.json", *partners().encoded());
  seeds.document("sharing-documents", "details", RecordingDetails{}, FileKinds::recordingDetails());
  seeds.document("sharing-documents", "transcript", Transcript{}, FileKinds::transcript());
  // Left unsealed on purpose: the target seals its whole input under the sample share key before
  // opening it as a receipt, so a seed sealed here would be sealed twice.
  seeds.put("sharing-documents", "receipt.json", receiptText());
}

void updateFeed(Seeds& seeds) {
  using namespace fuzz::samples;
  seeds.put("update-feed", "feed.json", feedText());
  ReleaseNotes notes;
  notes.builds = {{1300, "1.6", "2026-03-05", "beta", "*new*"}, {1234, "1.5", "", "release", ""}};
  seeds.document("update-feed", "release-notes", notes, ReleaseNotes::kind());
}

void reportsAndEvents(Seeds& seeds) {
  using namespace fuzz::samples;
  // The kind describes the kept form of a crash report, so the sample is wrapped in it first.
  seeds.document("crash-capture", "kept-report", KeptCrashReport{crashReport()}, CrashReport::documentKind());
  seeds.document("report-draft", "draft", reportDraft(), ReportDraft::kind());
  seeds.events("queue.jsonl", {queuedEvent(1), queuedEvent(2)});
}

}  // namespace

// Running again over the same folder rewrites files of the same names and leaves others, so a
// renamed seed's old file stays until someone deletes it.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds FOLDER\n");
    return 2;
  }
  Seeds seeds{fs::path(argv[1])};
  serviceAnswers(seeds);
  changeFeed(seeds);
  sharingDocuments(seeds);
  updateFeed(seeds);
  reportsAndEvents(seeds);
  return 0;
}
