/*
 * Turns the text a handler left into a CrashCapture, and that into the JSON payload for the
 * stripping rules. read goes line by line and puts a frame into the last sample of the last
 * thread, so a thread line has to come before its samples and frames. payload writes the metadata
 * and passes each thread to captureRootFrames, which looks modules up by index. That happens after
 * the whole text is read, so module lines may also follow the frames that name them.
 */
#include "core/Diagnostics/CrashCapture.hpp"

#include <charconv>
#include <chrono>
#include <map>
#include <memory>
#include <utility>

#include "packages/formats/JSONValue.hpp"
#include "packages/formats/OutsideTime.hpp"

namespace tallowmere {

namespace {

using marlowgate::JSONArray;
using marlowgate::JSONObject;
using marlowgate::JSONValue;

// The words of a line, split at single spaces; the last one may keep the rest of the line.
std::vector<std::string_view> captureWords(std::string_view line, std::size_t most) {
  std::vector<std::string_view> words;
  // Stops one word short of the limit so that the last word takes the rest, spaces included: with
  // a limit of 4, "module 0 9f3c my app" ends in "my app". The views point into the caller's text.
  while (!line.empty() && words.size() + 1 < most) {
    std::size_t space = line.find(' ');
    if (space == std::string_view::npos) break;
    words.push_back(line.substr(0, space));
    line.remove_prefix(space + 1);
  }
  if (!line.empty()) words.push_back(line);
  return words;
}

// Takes the text only when all of it is a number in range: "12x", an empty text and an overflowing
// value give none. In base 16 "0x1f" is refused too, since std::from_chars stops at the x.
template <typename Number>
std::optional<Number> captureNumber(std::string_view text, int base = 10) {
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

bool captureIsHex(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

std::optional<CrashCapture::Frame> captureFrame(const std::vector<std::string_view>& words) {
  if (words.size() != 4) return std::nullopt;
  CrashCapture::Frame frame;
  // A "-" leaves the module empty, and capturePayloadFrame later leaves such a frame out of the
  // payload; an index that is no number drops the frame at once.
  if (words[1] != "-") {
    frame.module = captureNumber<int>(words[1]);
    if (!frame.module) return std::nullopt;
  }
  auto offset = words[2] == "-" ? std::optional<std::uint64_t>(0) : captureNumber<std::uint64_t>(words[2], 16);
  auto address = captureNumber<std::uint64_t>(words[3], 16);
  if (!offset || !address) return std::nullopt;
  frame.offset = *offset;
  frame.address = *address;
  return frame;
}

// The build id's first 16 bytes as UUID text, padded with zeros when shorter.
std::string captureBuildUUID(std::string hex) {
  // Also cuts a longer id, such as one of 40 digits, to the 32 that the five groups need; "9f3c"
  // becomes 9f3c0000-0000-0000-0000-000000000000.
  hex.resize(32, '0');
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20, 12);
}

// A frame of a known module in the payload's form; none for an address outside every module.
std::optional<JSONObject> capturePayloadFrame(const CrashCapture& capture, const CrashCapture::Frame& frame) {
  if (!frame.module) return std::nullopt;
  for (const auto& module : capture.modules) {
    if (module.index != *frame.module) continue;
    return JSONObject{{"binaryName", module.name},
                      {"binaryUUID", captureBuildUUID(module.buildID)},
                      {"offsetIntoBinaryTextSegment", static_cast<std::int64_t>(frame.offset)},
                      {"address", static_cast<std::int64_t>(frame.address)},
                      {"subFrames", JSONArray{}}};
  }
  return std::nullopt;
}

// A hang's tree nests two levels a frame (the frame and its "subFrames") below the seven of the
// payload around it; a payload deeper than a JSON reader takes would be no report at all, so the
// tree keeps as many of the outermost frames as fit.
constexpr std::size_t capturePayloadLevels = 7;
// The division rounds down, so the tree stays within the limit: a limit of 100 would give (100 -
// 7) / 2 = 46 frames, or 7 + 92 = 99 levels.
constexpr std::size_t captureDeepestTree = (JSONValue::maximumDepth - capturePayloadLevels) / 2;

// One node of a hang's merged samples, keyed by module and offset.
struct CaptureSampleNode {
  JSONObject frame;
  std::int64_t samples = 0;
  std::vector<std::pair<std::pair<int, std::uint64_t>, std::unique_ptr<CaptureSampleNode>>> children;

  // Nodes sit behind unique_ptr, so a reference to one stays valid when the vector grows. The
  // linear search keeps children in the order they first appeared.
  CaptureSampleNode& child(const std::pair<int, std::uint64_t>& key, const JSONObject& made) {
    for (auto& [childKey, node] : children)
      if (childKey == key) return *node;
    children.emplace_back(key, std::make_unique<CaptureSampleNode>());
    children.back().second->frame = made;
    return *children.back().second;
  }
  JSONArray json() const {
    JSONArray out;
    for (const auto& [key, node] : children) {
      JSONObject frame = node->frame;
      frame["sampleCount"] = node->samples;
      // Replaces the empty "subFrames" that capturePayloadFrame put there.
      frame["subFrames"] = node->json();
      out.push_back(std::move(frame));
    }
    return out;
  }
};

JSONArray captureRootFrames(const CrashCapture& capture, const CrashCapture::Thread& thread) {
  if (capture.kind == CrashCapture::Kind::crash) {
    JSONArray frames;
    if (thread.samples.empty()) return frames;
    for (const auto& frame : thread.samples.front())
      if (auto made = capturePayloadFrame(capture, frame)) frames.push_back(std::move(*made));
    return frames;
  }
  // Samples stored as read, run, main and wait, run, main give main with 2 samples, run with 2
  // below it, and read and wait with 1 each below run. The root only holds the outermost frames
  // and is not written itself.
  CaptureSampleNode root;
  for (const auto& sample : thread.samples) {
    CaptureSampleNode* at = &root;
    std::size_t depth = 0;
    for (auto frame = sample.rbegin(); frame != sample.rend() && depth < captureDeepestTree; ++frame) {
      auto made = capturePayloadFrame(capture, *frame);
      // A frame of no known module uses up no depth, and its neighbours in the stack become parent
      // and child. Past this line the frame's module has a value, so the next line may dereference
      // it.
      if (!made) continue;
      at = &at->child({*frame->module, frame->offset}, *made);
      ++at->samples;
      ++depth;
    }
  }
  return root.json();
}

}  // namespace

std::optional<CrashCapture> CrashCapture::read(std::string_view text) {
  CrashCapture capture;
  bool opened = false;
  bool anything = false;
  while (!text.empty()) {
    std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    auto words = captureWords(line, line.starts_with("module ") ? 4 : 8);
    if (words.empty()) continue;
    std::string_view key = words[0];
    if (!opened) {
      if (line != "capture 1") return std::nullopt;
      opened = true;
      continue;
    }
    if (key == "end") break;
    anything = true;
    if (key == "kind" && words.size() == 2) {
      if (words[1] == "hang") capture.kind = Kind::hang;
    } else if (key == "build" && words.size() == 2) {
      capture.build = std::string(words[1]);
    } else if (key == "time" && words.size() == 2) {
      const auto milliseconds = captureNumber<std::int64_t>(words[1]);
      // A time that OutsideTime refuses is ignored, so the field keeps its earlier value, 0 at
      // first.
      if (milliseconds && marlowgate::OutsideTime::fromMilliseconds(*milliseconds))
        capture.millisecondsSince1970 = *milliseconds;
    } else if (key == "signal" && words.size() == 2) {
      capture.signal = captureNumber<int>(words[1]);
    } else if (key == "code" && words.size() == 2) {
      capture.signalCode = captureNumber<int>(words[1]);
    } else if (key == "hang" && words.size() == 2) {
      capture.hangMilliseconds = captureNumber<std::int64_t>(words[1]);
    } else if (key == "module" && words.size() == 4 && captureIsHex(words[2])) {
      if (auto index = captureNumber<int>(words[1]))
        capture.modules.push_back({*index, std::string(words[2]), std::string(words[3])});
    } else if (key == "thread" && words.size() == 2) {
      // Starts with one empty sample, so that samples.back() exists below and a crash's frames
      // need no sample line.
      capture.threads.push_back({words[1] == "1", {{}}});
    } else if (key == "sample" && !capture.threads.empty()) {
      auto& samples = capture.threads.back().samples;
      // Opens a sample only after one that holds frames, so the first sample line reuses the empty
      // one and repeated lines add none.
      if (!samples.back().empty()) samples.emplace_back();
    } else if (key == "frame" && !capture.threads.empty()) {
      if (auto frame = captureFrame(words)) capture.threads.back().samples.back().push_back(*frame);
    }
  }
  if (!opened || !anything) return std::nullopt;
  // Only the last sample can still be empty, when no usable frame followed its line. A thread's
  // sole sample stays even then.
  for (auto& thread : capture.threads)
    if (thread.samples.size() > 1 && thread.samples.back().empty()) thread.samples.pop_back();
  return capture;
}

std::string CrashCapture::payload() const {
  JSONObject metadata{{"appBuildVersion", build}};
  if (signal) {
    metadata["signal"] = *signal;
    char code[24];
    // Signal 11 gives "Code 0xb".
    auto end = std::to_chars(code, code + sizeof code, static_cast<unsigned>(*signal), 16).ptr;
    metadata["terminationReason"] = "Namespace SIGNAL, Code 0x" + std::string(code, end);
  }
  if (hangMilliseconds) metadata["hangDuration"] = std::to_string(*hangMilliseconds) + " ms";

  JSONArray callStacks;
  for (const auto& thread : threads)
    callStacks.push_back(
        JSONObject{{"threadAttributed", thread.attributed}, {"callStackRootFrames", captureRootFrames(*this, thread)}});
  JSONObject entry{{"diagnosticMetaData", std::move(metadata)},
                   {"callStackTree", JSONObject{{"callStackPerThread", true}, {"callStacks", std::move(callStacks)}}}};
  const char* list = kind == Kind::crash ? "crashDiagnostics" : "hangDiagnostics";
  return JSONValue(JSONObject{{list, JSONArray{JSONValue(std::move(entry))}}})
      .print(marlowgate::JSONStyle::compact)
      .value_or("{}");
}

// read keeps only times that OutsideTime accepts, so the default moment serves captures filled in
// another way.
marlowgate::Timestamp CrashCapture::endedAt() const {
  return marlowgate::Timestamp::inLocalZone(
      marlowgate::OutsideTime::fromMilliseconds(millisecondsSince1970).value_or(marlowgate::OutsideTime::Moment{}));
}

}  // namespace tallowmere
