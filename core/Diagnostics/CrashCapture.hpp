#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// What the crash handler of an earlier run left in "crash-pending/": a short text the handler
// writes with nothing but write(2), so it can be made inside a signal handler. One fact per line:
//
//   capture 1
//   kind crash                  (or: kind hang)
//   build 1204
//   time 1767225600123          milliseconds since 1970 (the real-time clock)
//   signal 11                   a crash's signal number
//   code 1                      its si_code (kept here, never sent: a report has no field for it)
//   hang 3120                   a hang's length in milliseconds
//   module 0 9f3c...e1 tallowmere     index, GNU build id in hex, file name (may hold spaces)
//   thread 1                    a thread follows (1: the one that crashed or hung)
//   sample                      a hang's next sample of the thread's stack follows
//   frame 0 1a2b 7f00001a2b     module index, offset into it, address (all hex); "-" when unknown
//   end
//
// The reader is forgiving: a handler cut short leaves a file without "end", and an unknown or
// broken line is skipped. Payload() turns a capture into the JSON the stripping rules read.
struct CrashCapture {
  struct Module {
    int index = 0;
    std::string buildID;  // hex
    std::string name;
    bool operator==(const Module&) const = default;
  };
  struct Frame {
    std::optional<int> module;
    std::uint64_t offset = 0;
    std::uint64_t address = 0;
    bool operator==(const Frame&) const = default;
  };
  struct Thread {
    bool attributed = false;
    std::vector<std::vector<Frame>> samples;  // a crash thread has one; innermost frame first
    bool operator==(const Thread&) const = default;
  };
  enum class Kind { crash, hang };

  Kind kind = Kind::crash;
  std::string build;
  std::int64_t millisecondsSince1970 = 0;
  std::optional<int> signal;
  std::optional<int> signalCode;
  std::optional<std::int64_t> hangMilliseconds;
  std::vector<Module> modules;
  std::vector<Thread> threads;

  // None when the text is no capture at all (no opening line, or nothing after it).
  static std::optional<CrashCapture> read(std::string_view text);

  // The payload for the stripping rules: a "crashDiagnostics" or "hangDiagnostics" entry with the
  // build and signal in its metadata and the threads as call stacks. A crash thread's frames are
  // one flat list, innermost first; a hang's samples are merged into a tree from the outermost
  // frame in, each frame counting the samples that passed through it.
  std::string payload() const;
  // When the run ended, at the offset of this computer's zone at that moment.
  marlowgate::Timestamp endedAt() const;

  bool operator==(const CrashCapture&) const = default;
};

}  // namespace tallowmere
