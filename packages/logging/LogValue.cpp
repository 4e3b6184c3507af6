#include "packages/logging/LogValue.hpp"

#include <cmath>

#include "packages/formats/Seconds.hpp"

namespace marlowgate {
namespace {

// From 2^53 on, a double has no fraction left to round away, and scaling it up and back down
// would only move it to a neighbouring double (1e20 seconds must stay 1e20).
bool hasFraction(double value, double scale) { return std::fabs(value) * scale < 9007199254740992.0; }

// To one decimal, halves away from zero, as std::round does.
double roundedToTenths(double value) {
  if (!std::isfinite(value)) return -999;
  return hasFraction(value, 10) ? std::round(value * 10) / 10 : value;
}

double secondsStored(double value) {
  return std::isfinite(value) && !hasFraction(value, 1000) ? value : roundedToMilliseconds(value);
}

struct Storing {
  JSONValue operator()(const LogValue::Count& v) const { return JSONValue(static_cast<long long>(v.value)); }
  JSONValue operator()(const LogValue::Seconds& v) const { return JSONValue(secondsStored(v.value)); }
  JSONValue operator()(const LogValue::Bytes& v) const { return JSONValue(static_cast<long long>(v.value)); }
  JSONValue operator()(const LogValue::Flag& v) const { return JSONValue(v.value); }
  JSONValue operator()(const LogValue::ID& v) const { return JSONValue(v.value.text()); }
  JSONValue operator()(const LogValue::Status& v) const { return JSONValue(static_cast<long long>(v.value)); }
  JSONValue operator()(const LogValue::Level& v) const { return JSONValue(roundedToTenths(v.value)); }
  JSONValue operator()(const LogValue::Moment& v) const { return JSONValue(v.value.text()); }
  JSONValue operator()(const LogValue::LocalTime& v) const { return JSONValue(v.value.text()); }
  JSONValue operator()(const LogValue::Token& v) const { return JSONValue(v.value.text()); }
};

}  // namespace

JSONValue LogValue::stored() const { return std::visit(Storing{}, storage_); }

}  // namespace marlowgate
