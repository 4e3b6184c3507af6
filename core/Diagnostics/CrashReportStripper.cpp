/*
 * Turns a diagnostics payload into reports by building each one from empty and copying in checked
 * values, so a field of the payload that is not asked for by name cannot get through. The payload
 * is parsed once; its crash and hang entries are matched to the running build, given the caller's
 * facts, and then filled with numbers, a shortened termination text and call stacks. Bad input is
 * handled at the smallest level that allows it: an optional value is left empty, a frame or an
 * entry is skipped, and just a payload that is no JSON object fails as a whole. Stall reports have
 * no payload and share the same base.
 */
#include "core/Diagnostics/CrashReportStripper.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

#include "packages/formats/JSONValue.hpp"

namespace tallowmere::CrashReportStripper {

namespace {

using marlowgate::JSONValue;

bool strippedIsDigit(char c) { return c >= '0' && c <= '9'; }
bool strippedIsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool strippedIsHex(char c) { return strippedIsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool versionCharacter(char c) {
  return strippedIsLetter(c) || strippedIsDigit(c) || c == ' ' || c == '.' || c == '(' || c == ')' || c == '-';
}
// Spaces are accepted just for the program's own file names; a space in another name makes the
// whole frame be refused.
bool binaryNameCharacter(char c, bool spaceAllowed) {
  return strippedIsLetter(c) || strippedIsDigit(c) || c == '.' || c == '_' || c == '-' || (spaceAllowed && c == ' ');
}

// An optional leading sign, then digits only.
std::optional<std::int64_t> strippedBuildNumber(std::string_view text) {
  std::size_t at = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    at = 1;
  }
  if (at == text.size()) return std::nullopt;
  // Accumulated as a negative number so that the smallest value fits.
  std::int64_t value = 0;
  constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
  for (; at < text.size(); ++at) {
    if (!strippedIsDigit(text[at])) return std::nullopt;
    int digit = text[at] - '0';
    // Tests for overflow before it happens. With value at -922337203685477580, a digit 8 gives a
    // bound of the same number and passes, reaching exactly the lowest value; a digit 9 gives a
    // bound ending in 579, so the text is refused.
    if (value < (lowest + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (negative) return value;
  // The lowest value has no positive counterpart in 64 bits, so negating it would overflow.
  if (value == lowest) return std::nullopt;
  return -value;
}

// The metadata's value when it has the key (whatever its value), otherwise the entry's.
const JSONValue* strippedFact(const JSONValue& metadata, const JSONValue& entry, std::string_view key) {
  if (const JSONValue* value = metadata.member(key)) return value;
  return entry.member(key);
}

// The facts every kind of report shares. They come from the context and not from the payload; a
// build text that is not a whole number becomes 0, and a channel other than "beta" becomes
// "release".
CrashReport strippedBase(CrashReport::Kind kind, const Context& context) {
  CrashReport report;
  report.reportID = context.makeID ? context.makeID() : base::UUID::random();
  report.installID = context.installID;
  report.accountID = context.accountID;
  report.occurredAt = context.occurredAt;
  report.appVersion = versionText(context.appVersion);
  report.build = strippedBuildNumber(context.build).value_or(0);
  report.channel = context.channel == "beta" ? "beta" : "release";
  report.osVersion = versionText(context.osVersion);
  report.platform = "linux";
  report.kind = kind;
  return report;
}

// The entry's own metadata, else the payload's; none when neither is an object or the build is
// not the running one.
const JSONValue* strippedMetadata(const JSONValue& entry, const JSONValue& payload, const Context& context) {
  const JSONValue* metadata = entry.member("diagnosticMetaData");
  // The payload's metadata is a fallback for a missing or malformed one. An entry whose own
  // metadata is an object but names another build is refused below, without trying the payload's.
  if (!metadata || !metadata->object()) metadata = payload.member("diagnosticMetaData");
  if (!metadata || !metadata->object()) return nullptr;
  const JSONValue* build = metadata->member("appBuildVersion");
  // Compared as text, so "042" does not match "42". A build given as a JSON number does not match
  // either.
  if (!build || !build->string() || *build->string() != context.build) return nullptr;
  return metadata;
}

const marlowgate::JSONArray* strippedList(const JSONValue& payload, std::string_view key) {
  const JSONValue* list = payload.member(key);
  return list ? list->array() : nullptr;
}

// Reads one frame without its nested frames. Name, UUID and offset are required, and the frame is
// refused if one is missing or malformed; address and sample count are merely left empty.
std::optional<CrashReport::Frame> strippedHead(const JSONValue& frame, const Context& context) {
  const JSONValue* name = frame.member("binaryName");
  if (!name || !name->string()) return std::nullopt;
  std::string_view path = *name->string();
  // Keeps what follows the last slash, so folder names, which may contain a user's name, stay out
  // of the report: "/opt/some folder/tallowmere" becomes "tallowmere". A path that ends in a slash
  // leaves nothing and is refused.
  std::size_t slash = path.rfind('/');
  std::string fileName(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (fileName.empty() || fileName.size() > 64) return std::nullopt;
  bool own = context.ownBinaryNames.contains(fileName);
  for (char c : fileName)
    if (!binaryNameCharacter(c, own)) return std::nullopt;

  const JSONValue* uuidText = frame.member("binaryUUID");
  if (!uuidText || !uuidText->string()) return std::nullopt;
  auto uuid = base::UUID::fromText(*uuidText->string());
  if (!uuid) return std::nullopt;

  auto offset = whole(frame.member("offsetIntoBinaryTextSegment"));
  if (!offset || *offset < 0) return std::nullopt;

  CrashReport::Frame out;
  out.binaryName = std::move(fileName);
  // Written from the parsed UUID, so the report carries one uniform spelling and not the payload's
  // own text.
  out.binaryUUID = uuid->text();
  out.offset = *offset;
  if (auto address = whole(frame.member("address")); address && *address >= 0) out.address = address;
  if (auto samples = whole(frame.member("sampleCount")); samples && *samples >= 0) out.sampleCount = samples;
  return out;
}

// Depth first, each frame before its nested frames; the budget is shared by every level of one
// thread, so once it is spent every enclosing list stops too.
std::vector<CrashReport::Frame> strippedFrames(const JSONValue* list, int level, int& budget, const Context& context) {
  std::vector<CrashReport::Frame> kept;
  if (level > deepest || !list || !list->array()) return kept;
  for (const JSONValue& element : *list->array()) {
    if (budget <= 0) break;
    if (!element.object()) continue;
    auto frame = strippedHead(element, context);
    // A refused frame takes its nested frames with it and costs nothing from the budget.
    if (!frame) continue;
    // Charged before descending, so a parent is counted ahead of its children. With a budget of 1
    // left, the frame is kept and its nested list comes back empty.
    --budget;
    frame->subFrames = strippedFrames(element.member("subFrames"), level + 1, budget, context);
    kept.push_back(std::move(*frame));
  }
  return kept;
}

double strippedRoundedToMillisecond(double seconds) { return std::round(seconds * 1000.0) / 1000.0; }

std::optional<double> strippedHangUnit(std::string unit, double number) {
  for (char& c : unit)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // A bare number counts as seconds.
  if (unit.empty() || unit == "s" || unit == "sec" || unit == "secs" || unit == "second" || unit == "seconds")
    return number;
  if (unit == "ms" || unit == "msec" || unit == "msecs" || unit == "millisecond" || unit == "milliseconds")
    return number / 1000.0;
  if (unit == "min" || unit == "mins" || unit == "minute" || unit == "minutes") return number * 60.0;
  return std::nullopt;
}

bool strippedIsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::set<std::string> defaultOwnBinaryNames() { return {"tallowmere"}; }

// Drops characters outside the allowed set, then cuts to 64: "1.2_3" becomes "1.23". The result is
// never empty, as a text with nothing left becomes "unknown".
std::string versionText(std::string_view text) {
  std::string kept;
  for (char c : text)
    if (versionCharacter(c)) kept.push_back(c);
  if (kept.size() == text.size() && !text.empty() && text.size() <= 64) return kept;
  if (kept.size() > 64) kept.resize(64);
  return kept.empty() ? std::string("unknown") : kept;
}

// Accepts a floating number if it has no fraction: 11.0 gives 11, while 11.5, a NaN or a text
// gives none. Integers are returned directly, because a detour through double would lose precision
// above 2^53.
std::optional<std::int64_t> whole(const JSONValue* value) {
  if (!value) return std::nullopt;
  if (const std::int64_t* integer = value->integer()) return *integer;
  const double* floating = value->floating();
  if (!floating || !std::isfinite(*floating) || std::trunc(*floating) != *floating) return std::nullopt;
  // [-2^63, 2^63): the doubles that convert to a signed 64-bit integer without overflow.
  if (*floating < -9223372036854775808.0 || *floating >= 9223372036854775808.0) return std::nullopt;
  return static_cast<std::int64_t>(*floating);
}

// "Namespace NAME, Code " then a hexadecimal code of up to 16 digits, else a decimal one of up to
// 20; whatever follows is dropped.
std::optional<std::string> terminationReason(const JSONValue* value) {
  // For example, "Namespace SIGNAL, Code 11 Segmentation fault" gives "Namespace SIGNAL, Code 11".
  // The free text after the code could hold anything, so it is not copied.
  if (!value || !value->string()) return std::nullopt;
  std::string_view text = *value->string();
  constexpr std::string_view opening = "Namespace ";
  if (!text.starts_with(opening)) return std::nullopt;
  std::size_t at = opening.size();
  std::size_t nameStart = at;
  while (at < text.size() && at - nameStart < 40 &&
         ((text[at] >= 'A' && text[at] <= 'Z') || strippedIsDigit(text[at]) || text[at] == '_'))
    ++at;
  if (at == nameStart) return std::nullopt;
  constexpr std::string_view code = ", Code ";
  // A name longer than 40 characters is refused here and not shortened, since the scan stops
  // inside the name and the separator does not follow.
  if (text.substr(at, code.size()) != code) return std::nullopt;
  at += code.size();
  // Needs at least one hexadecimal digit after "0x". Without one the decimal branch reads the "0"
  // alone, so "Code 0xyz" ends as "Code 0".
  if (text.substr(at, 2) == "0x" && at + 2 < text.size() && strippedIsHex(text[at + 2])) {
    std::size_t end = at + 2;
    while (end < text.size() && end - (at + 2) < 16 && strippedIsHex(text[end])) ++end;
    return std::string(text.substr(0, end));
  }
  std::size_t end = at;
  if (end < text.size() && text[end] == '-') ++end;
  std::size_t digitsStart = end;
  while (end < text.size() && end - digitsStart < 20 && strippedIsDigit(text[end])) ++end;
  if (end == digitsStart) return std::nullopt;
  return std::string(text.substr(0, end));
}

// Gives a length in seconds from either a number, taken as seconds, or a text with an optional
// unit: "2500 ms" gives 2.5 and "1.5 min" gives 90. An unknown unit gives none, not a guess.
std::optional<double> hangSeconds(const JSONValue* value) {
  if (!value) return std::nullopt;
  if (value->isNumber()) {
    double number = *value->number();
    if (!std::isfinite(number) || number < 0) return std::nullopt;
    return number;
  }
  if (!value->string()) return std::nullopt;
  std::string_view text = *value->string();
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);

  std::size_t at = 0;
  while (at < text.size() && strippedIsDigit(text[at])) ++at;
  // At most 9 digits before the point and 6 after it, and no sign, so the conversion below gets a
  // plain, small number. "3." is refused for having no digit after the point.
  if (at == 0 || at > 9) return std::nullopt;
  if (at < text.size() && text[at] == '.') {
    std::size_t fraction = at + 1;
    while (fraction < text.size() && strippedIsDigit(text[fraction])) ++fraction;
    std::size_t digits = fraction - (at + 1);
    if (digits == 0 || digits > 6) return std::nullopt;
    at = fraction;
  }
  double number = 0;
  // from_chars ignores the locale, so the point is read as a decimal point on a system that writes
  // a comma.
  std::from_chars(text.data(), text.data() + at, number);
  while (at < text.size() && strippedIsSpace(text[at])) ++at;
  std::size_t unitStart = at;
  while (at < text.size() && strippedIsLetter(text[at])) ++at;
  // The unit must be the last thing in the text: "3 sec ago" is refused.
  if (at != text.size()) return std::nullopt;
  return strippedHangUnit(std::string(text.substr(unitStart)), number);
}

std::vector<CrashReport::Thread> stacks(const JSONValue* callStackTree, const Context& context) {
  std::vector<CrashReport::Thread> threads;
  if (!callStackTree || !callStackTree->object()) return threads;
  const JSONValue* callStacks = callStackTree->member("callStacks");
  if (!callStacks || !callStacks->array()) return threads;
  for (const JSONValue& element : *callStacks->array()) {
    // Counts threads kept, so elements that are not objects do not use up the limit.
    if (threads.size() >= static_cast<std::size_t>(mostThreads)) break;
    if (!element.object()) continue;
    CrashReport::Thread thread;
    const JSONValue* attributed = element.member("threadAttributed");
    // Requires a JSON true; a missing member, a 1 or the text "true" leaves the thread
    // unattributed.
    thread.attributed = attributed && attributed->boolean() && *attributed->boolean();
    // A fresh budget for each thread, so one very deep stack cannot crowd out the others. A thread
    // left with no frames is still kept, which preserves the order and number of those read.
    int budget = mostFramesPerThread;
    thread.frames = strippedFrames(element.member("callStackRootFrames"), 1, budget, context);
    threads.push_back(std::move(thread));
  }
  return threads;
}

std::expected<std::vector<CrashReport>, Unreadable> reports(std::string_view payloadJSON, const Context& context) {
  auto parsed = JSONValue::parse(payloadJSON);
  // An object without either list is still readable and gives an empty result.
  if (!parsed || !parsed->object()) return std::unexpected(Unreadable{});
  const JSONValue& payload = *parsed;
  std::vector<CrashReport> out;

  if (const marlowgate::JSONArray* crashes = strippedList(payload, "crashDiagnostics")) {
    for (const JSONValue& entry : *crashes) {
      if (!entry.object()) continue;
      const JSONValue* metadata = strippedMetadata(entry, payload, context);
      if (!metadata) continue;
      CrashReport report = strippedBase(CrashReport::Kind::crash, context);
      report.exceptionType = whole(strippedFact(*metadata, entry, "exceptionType"));
      report.exceptionCode = whole(strippedFact(*metadata, entry, "exceptionCode"));
      report.signal = whole(strippedFact(*metadata, entry, "signal"));
      report.terminationReason = terminationReason(strippedFact(*metadata, entry, "terminationReason"));
      report.stacks = stacks(entry.member("callStackTree"), context);
      out.push_back(std::move(report));
    }
  }
  if (const marlowgate::JSONArray* hangs = strippedList(payload, "hangDiagnostics")) {
    for (const JSONValue& entry : *hangs) {
      if (!entry.object()) continue;
      const JSONValue* metadata = strippedMetadata(entry, payload, context);
      if (!metadata) continue;
      auto length = hangSeconds(strippedFact(*metadata, entry, "hangDuration"));
      // A hang with no readable length is skipped like a short one: "1999 ms" is 1.999 seconds and
      // falls below the limit.
      if (!length || *length < shortestHang) continue;
      CrashReport report = strippedBase(CrashReport::Kind::hang, context);
      report.hangSeconds = length;
      report.stacks = stacks(entry.member("callStackTree"), context);
      out.push_back(std::move(report));
    }
  }
  return out;
}

std::optional<CrashReport> stallReport(double seconds, const Context& context) {
  // The limit is applied before rounding, so 1.9996 gives no report although it would round to
  // 2.0. The finite check also turns away NaN, which the comparison alone would let through.
  if (!std::isfinite(seconds) || seconds < shortestHang) return std::nullopt;
  CrashReport report = strippedBase(CrashReport::Kind::stall, context);
  report.hangSeconds = strippedRoundedToMillisecond(seconds);
  return report;
}

}  // namespace tallowmere::CrashReportStripper
