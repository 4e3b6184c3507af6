/*
 * Exercises the event queue against real files in a temporary folder. A test usually prepares the
 * file, opens an Events object on it, and compares what the object answers with the bytes on disk.
 * The fixture supplies the clock, the ids, the consent and the observer, so results are
 * predictable. Many expectations rest on two number series: seeded events use their own number as
 * id, and recorded ones get ids from 1000001 upwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "packages/events/Events.hpp"

namespace marlowgate {
namespace {

namespace fs = std::filesystem;

// The same id stands as text in the file heads written and compared below, so changing it here
// alone would break those tests.
const base::UUID queueUser = *base::UUID::fromText("99999999-8888-4777-8666-555555555555");

// The event recorded in these tests; its one count tells events apart.
struct NumberedEvent {
  std::int64_t number = 0;
  EventToken name() const { return "numbered"; }
  EventProperties properties() const { return {{"number", EventValue::count(number)}}; }
};

// An id whose last bytes are the number, so that a test can name an event's id without keeping it.
base::UUID numberedID(std::uint64_t number) {
  // Fills bytes 8 to 15 with the number, lowest byte last: 1000001 is 0F4241 in hexadecimal, so
  // the id ends in 0F 42 41.
  base::UUID id;
  for (int i = 0; i < 8; ++i) id.bytes[15 - i] = static_cast<std::uint8_t>(number >> (8 * i));
  // The high half of byte 6 holds a UUID's version, here 4. The loop above stays clear of this
  // byte.
  id.bytes[6] = 0x40;
  return id;
}

EventContext queueContext() {
  EventContext context;
  context.appID = "tallowmere";
  context.installID = queueUser;
  context.platform = "linux";
  return context;
}

// Rebuilds the same event for the same number, so a test can measure one without reading it back
// from the file.
QueuedEvent storedNumbered(std::int64_t number) {
  EventContext context = queueContext();
  return QueuedEvent::make(NumberedEvent{number}, numberedID(static_cast<std::uint64_t>(number)),
                           *Timestamp::at(Events::Date{}, 0), 0, context, 8);
}

// Fits only events that carry a "number" property, since at() throws when the key is missing.
std::vector<std::int64_t> numbersOf(const std::vector<QueuedEvent>& events) {
  std::vector<std::int64_t> numbers;
  for (const auto& event : events) numbers.push_back(*event.properties.at("number").integer());
  return numbers;
}

// Both ends are included: 502 to 5501 gives 5000 numbers.
std::vector<std::int64_t> numbersFrom(std::int64_t first, std::int64_t last) {
  std::vector<std::int64_t> numbers;
  for (auto n = first; n <= last; ++n) numbers.push_back(n);
  return numbers;
}

// GoogleTest makes a new fixture object for each test, so the folder, consent, id counter and
// observed events start fresh. The callbacks from setup() point into the fixture, so an Events
// object must not outlive it; the tests keep theirs as locals, which are gone before TearDown
// removes the folder.
class EventsQueue : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random part keeps test runs that overlap from sharing a folder.
    folder = fs::temp_directory_path() / ("event-queue-" + base::UUID::random().text());
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path file() const { return folder / "event-queue.jsonl"; }

  Events::Setup setup() {
    // The clock stands still, so recorded events share one moment and their order cannot come from
    // time. The counter is atomic and the observer takes a lock because one test records from
    // eight threads.
    return {.queueFile = file(),
            .fileUserID = queueUser,
            .context = queueContext,
            .consent = [this] { return consent.load(); },
            .observer =
                [this](const QueuedEvent& event) {
                  std::lock_guard guard(observedLock);
                  observed.push_back(event);
                },
            .clock = [] { return Events::Date{std::chrono::milliseconds(1'800'000'000'000)}; },
            .vocabularyVersion = 8,
            .makeID = [this] { return numberedID(++made); },
            .offsetSeconds = [](Events::Date) { return 0; }};
  }

  // To be called before the queue is opened. The file then has one line more than the count, for
  // its head. A failed ASSERT here leaves only this helper, not the calling test.
  void seed(std::int64_t count) {
    std::vector<QueuedEvent> events;
    for (std::int64_t n = 1; n <= count; ++n) events.push_back(storedNumbered(n));
    ASSERT_TRUE(JSONLinesFile::replace(events, file(), Events::kind(), queueUser));
  }

  // Binary mode keeps line feeds as they are, so the text can be compared byte for byte.
  std::string bytes() const {
    std::ifstream in(file(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // The head line counts too, so a file with one event has two lines.
  std::size_t lineCount() const {
    std::string all = bytes();
    return static_cast<std::size_t>(std::ranges::count(all, '\n'));
  }
  // Replaces the whole file. The temporary stream closes at the end of the statement, so the text
  // is written out before a queue opens the file.
  void write(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }

  fs::path folder;
  std::atomic<bool> consent{true};
  std::atomic<std::uint64_t> made{1000000};
  std::mutex observedLock;
  std::vector<QueuedEvent> observed;
};

TEST_F(EventsQueue, AMissingFileIsCreatedByTheFirstEvent) {
  Events events(setup());
  EXPECT_EQ(events.opening(), Events::Opening(Events::Created{}));
  EXPECT_EQ(events.count(), 0);
  EXPECT_TRUE(events.queued().empty());
  // Opening alone writes nothing when the file is missing.
  EXPECT_FALSE(fs::exists(file()));

  events.record(NumberedEvent{7});
  // Flushing comes before the bytes are read, so that the recorded line has reached the file.
  events.flush();
  ASSERT_EQ(observed.size(), 1u);
  EXPECT_EQ(events.queued(), observed);
  EXPECT_EQ(events.count(), 1);
  const std::string all = bytes();
  EXPECT_TRUE(
      all.starts_with(R"({"formatVersion":2,"kind":"event-queue","userID":"99999999-8888-4777-8666-555555555555"})"
                      "\n"))
      << all;
  EXPECT_EQ(lineCount(), 2u);
}

TEST_F(EventsQueue, RecordingStampsTheEventWithItsZoneAndContext) {
  auto withZone = setup();
  // This is -12600 seconds, or -210 minutes. A negative zone with a half hour checks both the sign
  // and the minutes of the written offset.
  withZone.offsetSeconds = [](Events::Date) { return -(3 * 3600 + 30 * 60); };
  Events events(withZone);
  events.record(NumberedEvent{1});
  auto queued = events.queued();
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0].utcOffsetMinutes, -210);
  EXPECT_TRUE(queued[0].at.text().ends_with("-03:30")) << queued[0].at.text();
  EXPECT_EQ(queued[0].eventID, numberedID(1000001));
  EXPECT_EQ(queued[0].vocabularyVersion, 8);
  EXPECT_EQ(queued[0].platform, "linux");
  EXPECT_EQ(queued[0].name, "numbered");
}

TEST_F(EventsQueue, WithoutConsentNothingHappens) {
  Events events(setup());
  events.record(NumberedEvent{1});
  // Consent is asked again for each event, so the change takes effect without reopening, and the
  // event already queued stays.
  consent = false;
  events.record(NumberedEvent{2});
  EXPECT_EQ(events.count(), 1);
  EXPECT_EQ(observed.size(), 1u);
  EXPECT_EQ(made.load(), 1000001u);  // no id was made for the refused event
}

TEST_F(EventsQueue, PassingFiftyFiveHundredTrimsToTheNewestFiveThousand) {
  seed(5000);
  Events events(setup());
  EXPECT_EQ(events.opening(), Events::Opening(Events::Found{}));
  // After these the file holds 5500 events and its head, yet the queue still answers with 5000 at
  // most.
  for (std::int64_t n = 5001; n <= 5500; ++n) events.record(NumberedEvent{n});
  EXPECT_EQ(events.count(), 5000);  // the file grows past the answer
  EXPECT_EQ(lineCount(), 5501u);

  // Event 5501 passes the limit, so the file is cut to its newest 5000. The oldest one kept is
  // 5501 - 5000 + 1 = 502.
  events.record(NumberedEvent{5501});
  EXPECT_EQ(events.count(), 5000);
  EXPECT_EQ(lineCount(), 5001u);
  EXPECT_EQ(numbersOf(events.queued()), numbersFrom(502, 5501));
}

TEST_F(EventsQueue, ALargerFileAnswersWithItsNewestAndIsTrimmedOnlyByTheNextEvent) {
  seed(6000);
  Events events(setup());
  EXPECT_EQ(events.count(), 5000);
  // Of 6000 events the newest 5000 begin at 1001. The line count below shows that reading them
  // left the file alone.
  EXPECT_EQ(numbersOf(events.queued()), numbersFrom(1001, 6000));
  EXPECT_EQ(lineCount(), 6001u);

  // One more event makes 6001, which is over the limit, so the trim leaves 1002 to 6001.
  events.record(NumberedEvent{6001});
  events.flush();
  EXPECT_EQ(lineCount(), 5001u);
  EXPECT_EQ(numbersOf(events.queued()), numbersFrom(1002, 6001));
}

TEST_F(EventsQueue, ANewerFileIsNeverTouched) {
  const std::string newer =
      R"({"formatVersion":3,"kind":"event-queue","userID":"99999999-8888-4777-8666-555555555555"})"
      "\n{\"whatever\":1}\n";
  // The head claims version 3 while the queue writes version 2, so the events that follow are kept
  // in memory only.
  write(newer);
  Events events(setup());
  EXPECT_EQ(events.opening(), Events::Opening(Events::NewerVersion{}));
  EXPECT_FALSE(events.isWritingToDisk());

  // In memory the cut comes as soon as 5000 is passed, without the slack of 500 that the file is
  // allowed.
  for (std::int64_t n = 1; n <= 5001; ++n) events.record(NumberedEvent{n});
  EXPECT_EQ(events.count(), 5000);
  EXPECT_EQ(numbersOf(events.queued()), numbersFrom(2, 5001));  // the 5001st dropped the oldest
  EXPECT_EQ(observed.size(), 5001u);

  // Recorded event n has the id 1000000 + n, so this removes events 2 and 3 and the next batch
  // starts at 4.
  events.remove({numberedID(1000002), numberedID(1000003)});
  EXPECT_EQ(numbersOf(events.batch(3, 1 << 20)), (std::vector<std::int64_t>{4, 5, 6}));
  events.removeAll();
  EXPECT_EQ(events.count(), 0);
  // Even removing everything must leave the newer file as it was.
  EXPECT_EQ(bytes(), newer);
}

TEST_F(EventsQueue, AnUnreadableFileStartsAfresh) {
  struct Case {
    const char* what;
    std::string text;
    FormatFailure reason;
  };
  // Each row breaks the head in a different way and names the reason that opening has to report.
  const std::vector<Case> cases{
      {"a first line that is not JSON", "not json\n{}\n", FormatFailure::notJSON},
      {"a head without an envelope", "{\"kind\":\"event-queue\"}\n", FormatFailure::noEnvelope},
      {"another kind of file",
       R"({"formatVersion":2,"kind":"consent-ledger","userID":"99999999-8888-4777-8666-555555555555"})"
       "\n",
       FormatFailure::wrongType},
  };
  for (const auto& c : cases) {
    write(c.text);
    // Declared inside the loop, so each queue is gone before the next row overwrites the file.
    Events events(setup());
    EXPECT_EQ(events.opening(), Events::Opening(Events::StartedAfresh{c.reason})) << c.what;
    EXPECT_EQ(events.count(), 0) << c.what;
    // Unlike a missing file, an unreadable one is replaced on opening: a fresh head is there
    // before any event is recorded.
    EXPECT_EQ(bytes(), R"({"formatVersion":2,"kind":"event-queue","userID":"99999999-8888-4777-8666-555555555555"})"
                       "\n")
        << c.what;
  }
}

TEST_F(EventsQueue, AVersionOneFileIsUpgradedOnce) {
  // The three events give the old userID key as text, as null and not at all. The first also has
  // an eventID that is no UUID, which the upgrade must replace.
  write(R"({"formatVersion":1,"kind":"event-queue","userID":"99999999-8888-4777-8666-555555555555"})"
        "\n"
        R"({"appID":"tallowmere","appVersion":"1.0","at":"2025-01-02T03:04:05.000+01:00","build":"100",)"
        R"("configVersion":"","installID":"11111111-2222-4333-8444-555555555555","locale":"en_GB",)"
        R"("machineClass":"intel","name":"app_opened","osVersion":"14.1","properties":{},)"
        R"("userID":"abcdefab-cdef-4abc-8def-abcdefabcdef","eventID":"not kept"})"
        "\n"
        R"({"appID":"tallowmere","appVersion":"1.0","at":"2025-01-02T03:04:06.000+01:00","build":"100",)"
        R"("configVersion":"","installID":"11111111-2222-4333-8444-555555555555","locale":"en_GB",)"
        R"("machineClass":"intel","name":"diagnostics_saved","osVersion":"14.1","properties":{},"userID":null})"
        "\n"
        R"({"appID":"tallowmere","appVersion":"1.0","at":"2025-01-02T03:04:07.000+01:00","build":"100",)"
        R"("configVersion":"","installID":"11111111-2222-4333-8444-555555555555","locale":"en_GB",)"
        R"("machineClass":"intel","name":"sync_turned_on","osVersion":"14.1","properties":{}})"
        "\n");
  Events events(setup());
  EXPECT_EQ(events.opening(), Events::Opening(Events::Found{}));
  auto queued = events.queued();
  ASSERT_EQ(queued.size(), 3u);
  // The old userID becomes the account id. The comparison is between ids, so the case of the
  // letters in the text does not matter.
  EXPECT_EQ(queued[0].accountID, base::UUID::fromText("ABCDEFAB-CDEF-4ABC-8DEF-ABCDEFABCDEF"));
  EXPECT_FALSE(queued[1].accountID);
  EXPECT_FALSE(queued[2].accountID);
  std::set<base::UUID> ids;
  for (const auto& event : queued) {
    // The old lines name neither a vocabulary version nor a platform, so the upgrade supplies 1
    // and "mac". The offset stays absent even though the time text ends in +01:00.
    EXPECT_EQ(event.vocabularyVersion, 1);
    EXPECT_EQ(event.platform, "mac");
    EXPECT_FALSE(event.utcOffsetMinutes);
    EXPECT_EQ(event.eventID.version(), 4);
    ids.insert(event.eventID);
  }
  EXPECT_EQ(ids.size(), 3u);
  EXPECT_TRUE(bytes().starts_with(R"({"formatVersion":2,)"));
  // The head has a userID of its own, so the search includes the first letters of the account id.
  EXPECT_EQ(bytes().find("userID\":\"ABCDEFAB"), std::string::npos);
  // Read again, the file keeps the ids the upgrade gave.
  Events reopened(setup());
  // Equal ids show that they were saved: had they been made anew on reading, the two lists would
  // differ.
  EXPECT_EQ(reopened.queued(), queued);
}

TEST_F(EventsQueue, ABatchTakesTheOldestWithinItsLimits) {
  seed(5);
  Events events(setup());
  // Events 1 to 5 have single-digit numbers and ids of equal length, so one measured size holds
  // for all of them.
  const std::int64_t each = Events::measuredSize(storedNumbered(1));
  // A limit of zero events wins over the rule that the oldest event goes even when it is too
  // large.
  EXPECT_TRUE(events.batch(0, 1 << 20).empty());
  EXPECT_EQ(numbersOf(events.batch(3, 1 << 20)), (std::vector<std::int64_t>{1, 2, 3}));
  // Each event counts its size plus 1; the budget of exactly two events takes two.
  EXPECT_EQ(numbersOf(events.batch(10, 2 * (each + 1))), (std::vector<std::int64_t>{1, 2}));
  // One byte less than two events need leaves room for only the first.
  EXPECT_EQ(numbersOf(events.batch(10, 2 * (each + 1) - 1)), (std::vector<std::int64_t>{1}));
  // The oldest event goes alone when it is larger than the whole budget.
  EXPECT_EQ(numbersOf(events.batch(10, 1)), (std::vector<std::int64_t>{1}));
  EXPECT_EQ(events.count(), 5);  // a batch removes nothing
}

TEST_F(EventsQueue, TheBatchMeasureCountsAnEscapeForEverySlash) {
  QueuedEvent plain = storedNumbered(1);
  QueuedEvent slashed = plain;
  // Both texts have five characters, so the difference of 2 comes from the two slashes alone.
  slashed.osVersion = "a/b/c";
  plain.osVersion = "a_b_c";
  EXPECT_EQ(Events::measuredSize(slashed), Events::measuredSize(plain) + 2);
  // Without slashes the measure equals the compact JSON length. The extra 1 per event is added by
  // the batch, not here.
  EXPECT_EQ(Events::measuredSize(plain), static_cast<std::int64_t>(encodeJSON(plain, JSONStyle::compact)->size()));
}

TEST_F(EventsQueue, RemovalKeepsTheOthersInOrder) {
  seed(3);
  std::string all = bytes();
  write(all + "{broken\n");
  Events events(setup());
  // Taken after opening, so that the comparison shows only what the empty removal does.
  const std::string withBrokenLine = bytes();

  events.remove({});
  EXPECT_EQ(bytes(), withBrokenLine);  // an empty set touches nothing

  // An id that matches nothing removes no event but still has the file rewritten.
  events.remove({base::UUID::random()});
  EXPECT_EQ(numbersOf(events.queued()), (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(bytes(), all);  // written back without the unreadable line

  events.remove({numberedID(2)});
  EXPECT_EQ(numbersOf(events.queued()), (std::vector<std::int64_t>{1, 3}));
  EXPECT_EQ(events.count(), 2);

  // The file stays, with only its head line.
  events.removeAll();
  EXPECT_EQ(events.count(), 0);
  EXPECT_EQ(lineCount(), 1u);
}

TEST_F(EventsQueue, EightThreadsLoseNothingAndKeepTheirOwnOrder) {
  Events events(setup());
  constexpr int threads = 8;
  constexpr int each = 60;
  std::vector<std::thread> recorders;
  for (int t = 0; t < threads; ++t)
    recorders.emplace_back([&events, t] {
      // The thousands name the thread and the rest its step, so step 17 of thread 3 is 3017. This
      // holds while each thread records fewer than 1000 events.
      for (int i = 0; i < each; ++i) events.record(NumberedEvent{t * 1000 + i});
    });
  for (auto& recorder : recorders) recorder.join();

  auto numbers = numbersOf(events.queued());
  // All 480 events must be there, which is well below the limit where trimming starts.
  ASSERT_EQ(numbers.size(), static_cast<std::size_t>(threads * each));
  std::map<std::int64_t, std::int64_t> lastOfThread;
  for (auto number : numbers) {
    // The first number seen from a thread is only remembered; each later one must be exactly one
    // higher. A gap or a swap within a thread fails there, while a lost first or last event shows
    // in the total above.
    auto [at, added] = lastOfThread.try_emplace(number / 1000, number);
    if (!added) {
      EXPECT_EQ(number, at->second + 1);
      at->second = number;
    }
  }
  EXPECT_EQ(lastOfThread.size(), static_cast<std::size_t>(threads));
}

TEST_F(EventsQueue, WaitingStoreStepsRunBeforeTheQueueGoes) {
  {
    // The inner block ends without a flush or a query, so the destructor itself has to see the
    // waiting writes through. The second queue would otherwise find fewer than twenty events.
    Events events(setup());
    for (int n = 1; n <= 20; ++n) events.record(NumberedEvent{n});
  }
  Events reopened(setup());
  EXPECT_EQ(numbersOf(reopened.queued()), numbersFrom(1, 20));
}

}  // namespace
}  // namespace marlowgate
