#include "core/Transcription/Engine/InFlightParts.hpp"

#include <algorithm>
#include <chrono>
#include <numeric>

namespace tallowmere {

namespace {
double secondsBetween(base::Clock::WallTime from, base::Clock::WallTime to) {
  return std::chrono::duration<double>(to - from).count();
}
}  // namespace

void InFlightParts::startJob() {
  std::lock_guard lock(mutex_);
  parts_.clear();
  measuredRates_.clear();
}

void InFlightParts::start(PartKey key, double audioSeconds) {
  std::lock_guard lock(mutex_);
  InFlightPart part;
  part.audioSeconds = audioSeconds;
  parts_[key] = part;
}

void InFlightParts::noteUpload(PartKey key, int attempt, double fraction, base::Clock::WallTime now) {
  std::lock_guard lock(mutex_);
  auto found = parts_.find(key);
  if (found == parts_.end()) return;
  InFlightPart& part = found->second;
  if (attempt < part.attempt) return;
  if (attempt > part.attempt) {
    part.attempt = attempt;
    part.uploaded = 0;
    part.uploadEndedAt.reset();
  }
  part.uploaded = std::max(part.uploaded, fraction);
  if (fraction >= 1 && !part.uploadEndedAt) part.uploadEndedAt = now;
  if (fraction >= 1) part.delivered = true;
}

std::optional<InFlightPart> InFlightParts::take(PartKey key) {
  auto found = parts_.find(key);
  if (found == parts_.end()) return std::nullopt;
  InFlightPart part = found->second;
  parts_.erase(found);
  return part;
}

InFlightParts::Ended InFlightParts::answered(PartKey key, base::Clock::WallTime now) {
  std::lock_guard lock(mutex_);
  auto part = take(key);
  if (!part || !part->uploadEndedAt) return Ended{0, std::nullopt, true};
  double wait = secondsBetween(*part->uploadEndedAt, now);
  if (wait > 0 && part->audioSeconds > 0) measuredRates_.push_back(part->audioSeconds / wait);
  return Ended{std::max(wait, 0.0), part->uploadEndedAt, true};
}

InFlightParts::Ended InFlightParts::dropped(PartKey key) {
  std::lock_guard lock(mutex_);
  auto part = take(key);
  if (!part) return {};
  return Ended{0, part->uploadEndedAt, part->delivered};
}

double InFlightParts::within(double assumedRate, double stopFraction, base::Clock::WallTime now) {
  std::lock_guard lock(mutex_);
  double rate = measuredRates_.empty()
                    ? assumedRate
                    : std::accumulate(measuredRates_.begin(), measuredRates_.end(), 0.0) / measuredRates_.size();
  double sum = 0;
  for (auto& [key, part] : parts_) {
    double estimate = 0.1 * part.uploaded;
    if (part.uploadEndedAt && part.audioSeconds > 0 && rate > 0) {
      double waited = std::max(0.0, secondsBetween(*part.uploadEndedAt, now));
      estimate += 0.9 * std::min(1.0, waited * rate / part.audioSeconds);
    }
    estimate = std::min(estimate, stopFraction);
    part.reported = std::max(part.reported, estimate);
    sum += part.reported;
  }
  return sum;
}

std::size_t InFlightParts::count() const {
  std::lock_guard lock(mutex_);
  return parts_.size();
}

}  // namespace tallowmere
