/*
 * Brings a configuration from the loader into the shared holder and tells the program when one
 * takes effect. The constructor settles on a copy without fetching; each later `refresh` hands the
 * call to the background executor and posts the answer back to `decide`. There the loader turns
 * the answer into a resolution, which is applied or left in the holder for `appBecameIdle`. Both
 * ways end in `announce`. The timer chain carries a generation number, by which a timer or a
 * finished fetch learns that `stop` has come in between.
 */
#include "core/Configuration/ConfigurationModel.hpp"

#include "base/MainQueue.hpp"
#include "base/SerialQueue.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Logging/LogEvent.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

using marlowgate::ConfigFailure;
using marlowgate::ConfigSource;
using marlowgate::LogValue;

LogValue sourceToken(ConfigSource source) {
  switch (source) {
    case ConfigSource::bundled:
      return LogValue::token("bundled");
    case ConfigSource::kept:
      return LogValue::token("kept");
    case ConfigSource::fetched:
      return LogValue::token("fetched");
  }
  // Reached only by a value outside the enumeration. The switch has no default, so a compiler can
  // warn when a new source is not handled.
  return LogValue::token("bundled");
}

// Folds five kinds of failure into three codes: a document that is too large or of a newer format
// is logged like one that does not read.
ErrorCode codeOf(const ConfigFailure& failure) {
  switch (failure.kind) {
    case ConfigFailure::Case::signatureInvalid:
      return ErrorCode::configSignatureInvalid;
    case ConfigFailure::Case::wrongEnvironment:
      return ErrorCode::configWrongEnvironment;
    case ConfigFailure::Case::unreadable:
    case ConfigFailure::Case::newerFormat:
    case ConfigFailure::Case::tooLarge:
      return ErrorCode::configUnreadable;
  }
  return ErrorCode::configUnreadable;
}

}  // namespace

ConfigurationModel::ConfigurationModel(Dependencies dependencies, std::function<bool()> isIdle,
                                       std::function<void(const RemoteConfig&)> applied)
    : dependencies_(std::move(dependencies)),
      isIdle_(std::move(isIdle)),
      applied_(std::move(applied)),
      self_(std::make_shared<ConfigurationModel*>(this)) {
  // With both executors supplied no queue is made and `queue_` stays null, which is why the
  // destructor tests it.
  if (!dependencies_.background || !dependencies_.after) {
    queue_ = std::make_unique<base::SerialQueue>("app.tallowmere.configuration");
    if (!dependencies_.background)
      dependencies_.background = [queue = queue_.get()](Work work) { queue->async(std::move(work)); };
    if (!dependencies_.after)
      dependencies_.after = [queue = queue_.get(), main = dependencies_.mainQueue](std::chrono::seconds delay,
                                                                                   Work work) {
        // The pause passes on the queue, but the work touches the model, so it is posted to the
        // main queue rather than run here.
        queue->asyncAfter(delay, [main, work = std::move(work)] { main->post(work); });
      };
  }

  // Installed bytes win over the compiled-in document. If encoding that document fails, `builtIn`
  // stays empty and the loader is asked all the same.
  base::Bytes builtIn;
  if (dependencies_.bundledRemoteConfig) {
    builtIn = *dependencies_.bundledRemoteConfig;
  } else if (auto text = RemoteConfig::builtIn().encode()) {
    builtIn = base::bytesOf(*text);
  }
  auto loader =
      marlowgate::ConfigLoader::make(builtIn, dependencies_.dataFolder / keptFileName, dependencies_.publicKey,
                                     dependencies_.environment, RemoteConfig::knownFeatures());
  if (!loader) {
    // Without a usable built-in copy the machinery stays off; the holder keeps what it has.
    dependencies_.log->error(LogCategories::configuration, ErrorCode::configUnreadable,
                             {{"source", LogValue::token("bundled")}});
    return;
  }
  loader_ = *std::move(loader);
  // The empty outcome says that no fetch was made. `applied_` runs inside this call, so the
  // callback can come before the owner holds the finished model.
  apply(loader_->resolve(std::optional<marlowgate::FetchOutcome>{}));
}

ConfigurationModel::~ConfigurationModel() {
  *self_ = nullptr;
  if (queue_) queue_->shutdown();
}

void ConfigurationModel::start() {
  if (started_) return;
  started_ = true;
  // Start, stop and start again give generations 1, 2 and 3. A timer still carrying 1 then ends,
  // and only the newest chain goes on.
  auto generation = ++generation_;
  // The raw `this` holds because `refresh` runs `done` either at once or after finding the model
  // alive.
  refresh([this, generation] { scheduleNext(generation); });
}

// Called once a fetch is decided, so the pause counts from there and the fetches of one chain do
// not overlap.
void ConfigurationModel::scheduleNext(std::uint64_t generation) {
  if (!started_ || generation != generation_) return;
  dependencies_.after(fetchEvery, [weak = std::weak_ptr(self_), generation] {
    auto alive = weak.lock();
    if (!alive || !*alive) return;
    auto* model = *alive;
    if (!model->started_ || generation != model->generation_) return;  // stopped meanwhile
    model->refresh([model, generation] { model->scheduleNext(generation); });
  });
}

// A fetch already under way is still decided when its answer arrives; only the timer that would
// follow it is dropped.
void ConfigurationModel::stop() {
  started_ = false;
  ++generation_;
}

void ConfigurationModel::wake() {
  auto now = dependencies_.clock->now();
  // After an answer at 08:00 a wake at 13:59 returns here and one at 14:00 fetches. Until a first
  // answer has come, each wake gets past this line.
  if (fetchedAt_ && now - *fetchedAt_ < fetchEvery) return;
  refresh();
}

void ConfigurationModel::refresh(Work done) {
  if (!loader_ || !loader_->canFetch()) {
    // `done` still runs, on the caller's thread, so the timer chain goes on while nothing can be
    // fetched.
    if (done) done();
    return;
  }
  // Read before the hand-over, because the loader belongs to the main thread.
  auto version = loader_->keptVersion();
  // Only the main thread looks at the model: the background work touches nothing of it.
  dependencies_.background([main = dependencies_.mainQueue, weak = std::weak_ptr(self_), fetch = dependencies_.fetch,
                            version, done = std::move(done)]() mutable {
    std::optional<Answer> answer;
    if (fetch) answer = fetch(version);
    main->post([weak, answer = std::move(answer), done = std::move(done)] {
      auto alive = weak.lock();
      // When the model is gone `done` is dropped too, since it may hold a pointer to it.
      if (!alive || !*alive) return;
      (*alive)->decide(answer);
      if (done) done();
    });
  });
}

void ConfigurationModel::decide(const std::optional<Answer>& answer) {
  using marlowgate::FetchOutcome;
  // Stands when the call gave no answer. `fetchedAt_` then keeps its old value, so the failure
  // does not hold back the next wake.
  FetchOutcome outcome = FetchOutcome::failed("unreachable");
  if (answer) {
    fetchedAt_ = dependencies_.clock->now();
    switch (answer->kind) {
      case Answer::Case::envelope:
        outcome = FetchOutcome::envelope(answer->bytes);
        break;
      case Answer::Case::notModified:
        outcome = FetchOutcome::notModified();
        break;
      case Answer::Case::notPublished:
        outcome = FetchOutcome::failed("not_published");
        break;
    }
  }
  // `loader_` is set here, because `refresh` returns early without one.
  auto resolution = loader_->resolve(std::optional<FetchOutcome>(std::move(outcome)));
  // An unchanged document is not announced again, so `appliedAt_` keeps the time it took effect.
  if (resolution.document == dependencies_.holder->applied().document) {
    logProblems(resolution);
    return;
  }
  // Without an `isIdle_` callback the application counts as busy and the configuration waits.
  if (isIdle_ && isIdle_()) {
    apply(resolution);
    return;
  }
  // Logged now, because the holder keeps only the document and its source, not the problems.
  logProblems(resolution);
  dependencies_.holder->hold(RemoteConfig{resolution.document}, resolution.source);
}

void ConfigurationModel::apply(const marlowgate::ConfigResolution& resolution) {
  logProblems(resolution);
  RemoteConfig config{resolution.document};
  dependencies_.holder->apply(config, resolution.source);
  announce(config, resolution.source);
}

void ConfigurationModel::appBecameIdle() {
  if (!dependencies_.holder->applyPending()) return;
  auto [config, source] = dependencies_.holder->appliedWithSource();
  announce(config, source);
}

// The version is stamped before `applied_` runs, so usage events recorded by that callback carry
// the new one.
void ConfigurationModel::announce(const RemoteConfig& config, marlowgate::ConfigSource source) {
  appliedAt_ = dependencies_.clock->now();
  if (dependencies_.setConfigVersion) dependencies_.setConfigVersion(config.document.version);
  dependencies_.log->event(LogCategories::configuration, LogEvent::configApplied,
                           {{"source", sourceToken(source)},
                            {"switchesOn", LogValue::count(config.killSwitchCount())},
                            {"minimumBuild", LogValue::count(config.minimumBuild())}});
  if (applied_) applied_(config);
}

void ConfigurationModel::logProblems(const marlowgate::ConfigResolution& resolution) {
  auto& log = *dependencies_.log;
  // The text compared here must stay the same as the one `decide` gives for `notPublished`.
  if (resolution.fetchFailure)
    log.error(LogCategories::configuration, ErrorCode::configFetchFailed,
              {{"notPublished", LogValue::flag(*resolution.fetchFailure == "not_published")}});
  // The failure's words and the document's content never reach the log.
  for (const auto& problem : resolution.problems) {
    // If both the kept and the fetched copy have problems and the kept one was deleted, only the
    // kept entry is logged as deleted.
    bool deleted = problem.source == ConfigSource::kept && resolution.deletedKeptCopy;
    log.error(LogCategories::configuration, codeOf(problem.failure),
              {{"source", sourceToken(problem.source)}, {"deleted", LogValue::flag(deleted)}});
  }
}

}  // namespace tallowmere
