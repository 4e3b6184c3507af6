// The launch's own scans, the once-a-day state event and the first launch.
#include <charconv>
#include <cstdio>
#include <ctime>
#include <utility>

#include "base/MainQueue.hpp"
#include "core/AccountModel/AccountModel.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/AppRecords.hpp"
#include "core/App/AudioImports.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Environment/UsageWords.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "core/Settings/LaunchSettings.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"

namespace tallowmere {

namespace {

using WallTime = base::Clock::WallTime;

std::optional<std::tm> localDay(WallTime date) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
  std::tm local{};
  if (!::localtime_r(&seconds, &local)) return std::nullopt;
  return local;
}

// Midnight of the given day in the machine's zone; the day may lie outside its month (the C
// library carries it over), which is how a day before the first of a month is found.
std::optional<WallTime> localMidnight(int year, int month, int day) {
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&local);
  if (seconds == std::time_t(-1)) return std::nullopt;
  return std::chrono::system_clock::from_time_t(seconds);
}

double secondsSince1970(WallTime date) { return std::chrono::duration<double>(date.time_since_epoch()).count(); }

}  // namespace

void AppRecords::scanAtLaunch() {
  if (recordStore_) {
    // The windows show the stored library while the folders are scanned and reconciled behind
    // them: a scan of ten thousand records' details takes a second or more, and a new or rebuilt
    // store's first filling of such a library most of a minute, during which it fills in batches.
    // Until the launch kicks the transcription queue, the store reads what the scans leave unread.
    model_.transcriptions().leaveUnreadToTheStore(true);
    requestLaunchScan(LaunchStep::settleMerges);
  } else {
    // Without a store the scan is all the library has.
    auto scan = scanRecordings(std::nullopt, ScanTrigger::launch);
    if (settleMerges(scan)) scan = scanRecordings(std::nullopt, ScanTrigger::launch);
    if (model_.imports().removeAbandoned(scan) > 0) scan = scanRecordings(std::nullopt, ScanTrigger::launch);
    apply(scan);
    model_.transcriptions().kick();
  }
}

void AppRecords::recordDailyStateAtLaunch() {
  // A new or rebuilt store holds no records yet: the day's state waits for its first filling.
  if (recordStore_ && pendingRebuildEvent_)
    dailyStateAwaitsFirstFilling_ = true;
  else
    recordDailyStateIfNeeded();
}

void AppRecords::launchScanned(const DeliveredScan& delivered, LaunchStep step) {
  const auto& scan = *delivered.scan;
  // Each step that changed the folders scans them again and goes on with the next step.
  if (step == LaunchStep::settleMerges && settleMerges(scan))
    return requestLaunchScan(LaunchStep::removeAbandonedImports);
  // Imports a previous run left unfinished go to the Trash; the scan then no longer finds them.
  if (step != LaunchStep::apply && model_.imports().removeAbandoned(scan) > 0)
    return requestLaunchScan(LaunchStep::apply);
  launchScanPending_ = false;
  take(delivered, true);
  handBackLaunchMemory();
  // A scan that read every changed record's documents is all the queue's first turn needs. One
  // that left them to the reconciliation (a new store's) knows no record's state: the queue scans
  // for itself once the store holds the folders it read, and it reads none of them again.
  const bool documentsLeftUnread = !scan.unread.empty();
  if (!documentsLeftUnread) {
    model_.transcriptions().leaveUnreadToTheStore(false);
    model_.transcriptions().kickWith(scan);
  }
  if (documentsLeftUnread || dailyStateAwaitsFirstFilling_) afterLaunchReconciled(documentsLeftUnread);
}

void AppRecords::afterLaunchReconciled(bool kickTranscriptions) {
  // Behind the reconciliation on its queue; its outcome reaches the main thread first.
  std::weak_ptr<AppModel> weak = model_.weak_from_this();
  auto* main = &host_.mainQueue();
  reconciling_->async([weak, main, kickTranscriptions] {
    main->post([weak, kickTranscriptions] {
      auto model = weak.lock();
      if (!model) return;
      if (kickTranscriptions) {
        model->transcriptions().leaveUnreadToTheStore(false);
        model->transcriptions().kick();
      }
      auto& records = model->records();
      if (std::exchange(records.dailyStateAwaitsFirstFilling_, false)) records.recordDailyStateIfNeeded();
    });
  });
}

void AppRecords::handBackLaunchMemory() {
  if (!recordStore_) return;
  // Behind the reconciliation on its queue, whose copy of the scan is gone by then; the store's
  // own queue then runs it after the reconciliation's writes.
  reconciling_->async([store = std::weak_ptr(recordStore_)] {
    if (auto held = store.lock()) held->releaseCachedPagesLater();
  });
}

AppRecords::Scan AppRecords::scanRecordings() {
  const auto& session = model_.recording().session();
  return scanRecordings(session ? std::optional(session->id()) : std::nullopt, ScanTrigger::request);
}

AppRecords::Scan AppRecords::scanRecordings(const std::optional<base::UUID>& active, ScanTrigger trigger) {
  // The reconciliation reads each changed record's documents itself, one record at a time, so that
  // a first launch on a whole library never holds every result and transcript at once.
  const auto documents = recordStore_ ? RecordingStore::Documents::leftUnread : RecordingStore::Documents::read;
  return host_.recordingStore()->scan(active, false, trigger, documents);
}

bool AppRecords::isFirstLaunch() const { return !host_.partEnvironment().settings.launch().firstLaunchDone(); }

void AppRecords::firstLaunchWasShown() { host_.partEnvironment().settings.launch().setFirstLaunchDone(true); }

std::string AppRecords::dailyStateDay(WallTime date) {
  const auto local = localDay(date);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local ? local->tm_year + 1900 : 0, local ? local->tm_mon + 1 : 0,
                local ? local->tm_mday : 0);
  return text;
}

std::optional<marlowgate::Timestamp> AppRecords::dayStart(std::string_view text) {
  std::vector<int> numbers;
  std::size_t begin = 0;
  while (begin <= text.size()) {
    const auto end = std::min(text.find('-', begin), text.size());
    const auto piece = text.substr(begin, end - begin);
    int value = 0;
    auto [rest, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (!piece.empty() && error == std::errc() && rest == piece.data() + piece.size()) numbers.push_back(value);
    begin = end + 1;
  }
  if (numbers.size() != 3) return std::nullopt;
  auto midnight = localMidnight(numbers[0], numbers[1], numbers[2]);
  if (!midnight) return std::nullopt;
  return marlowgate::Timestamp::inLocalZone(*midnight);
}

void AppRecords::recordDailyStateIfNeeded() {
  const auto wall = host_.partEnvironment().clock->wallTime();
  const auto today = localDay(wall);
  std::optional<WallTime> todayStart;
  if (today) todayStart = localMidnight(today->tm_year + 1900, today->tm_mon + 1, today->tm_mday);
  const auto start = todayStart.value_or(wall);
  const auto day = dailyStateDay(start);
  if (host_.partEnvironment().settings.launch().lastDailyStateDay() == day) return;
  host_.partEnvironment().settings.launch().setLastDailyStateDay(day);

  std::optional<WallTime> yesterday;
  if (today) yesterday = localMidnight(today->tm_year + 1900, today->tm_mon + 1, today->tm_mday - 1);
  const double from = secondsSince1970(yesterday.value_or(start));
  const double to = secondsSince1970(start);

  const auto rows = recordStore_ ? recordStore_->records() : std::vector<RecordRow>{};
  std::int64_t previousDay = 0;
  for (const auto& row : rows) {
    const double end = double(row.startedAt.millisecondsSince1970) / 1000 + row.length;
    if (end >= from && end < to) ++previousDay;
  }
  host_.record(events::dailyState(
      model_.account().session().has_value(), host_.partEnvironment().settings.account().syncOn(),
      usage::word(model_.setup().engine()), std::int64_t(rows.size()), previousDay, host_.partState().opensAtLogin));
}

}  // namespace tallowmere
