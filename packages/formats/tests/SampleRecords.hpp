/*
 * Gives the tests three nested record types, devices inside tracks inside a details record, with a
 * matching pair of decode and encode overloads per type. Both overloads of a pair name the same
 * keys, so a value that is encoded and decoded again compares equal through the defaulted
 * operators. The overloads live beside the records, where argument-dependent lookup can find them.
 * The last function builds one filled value for the tests to write and compare.
 */
#pragma once

// Small record types coded the way every record of the program is, shared by the tests.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/EnumText.hpp"
#include "base/UUID.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace sample {

using marlowgate::ObjectReader;
using marlowgate::ObjectWriter;

enum class TrackKind { audio, screen };

}  // namespace sample

// A specialization has to be declared in a namespace that encloses its template, so sample is
// closed before it and reopened after. It also has to come before the code that first codes a
// TrackKind.
template <>
struct base::EnumTexts<sample::TrackKind> {
  using E = sample::TrackKind;
  static constexpr std::array<std::pair<E, std::string_view>, 2> cases{{{E::audio, "audio"}, {E::screen, "screen"}}};
};

namespace sample {

struct Device {
  std::string name;
  std::optional<std::int64_t> channels;
  bool operator==(const Device&) const = default;
};

struct Track {
  TrackKind kind = TrackKind::audio;
  marlowgate::Seconds length;
  std::vector<Device> devices;
  std::map<std::string, double> gains;
  bool operator==(const Track&) const = default;
};

struct Details {
  base::UUID id;
  std::string title;
  marlowgate::Timestamp startedAt;
  std::int64_t count = 0;
  std::vector<Track> tracks;
  std::optional<std::string> note;
  std::optional<Track> preview;
  bool operator==(const Details&) const = default;
};

inline void decode(ObjectReader& in, Device& device) {
  in.field("name", device.name);
  in.field("channels", device.channels);
}
inline void encode(ObjectWriter& out, const Device& device) {
  out.field("name", device.name);
  out.field("channels", device.channels);
}

inline void decode(ObjectReader& in, Track& track) {
  in.field("kind", track.kind);
  in.field("length", track.length);
  in.field("devices", track.devices);
  // A track without "gains" still decodes and gets an empty map, as the version 2 document in the
  // versioned file tests relies on.
  in.fieldOr("gains", track.gains, std::map<std::string, double>{});
}
inline void encode(ObjectWriter& out, const Track& track) {
  out.field("kind", track.kind);
  out.field("length", track.length);
  out.field("devices", track.devices);
  out.field("gains", track.gains);
}

inline void decode(ObjectReader& in, Details& details) {
  in.field("id", details.id);
  in.field("title", details.title);
  in.field("startedAt", details.startedAt);
  in.field("count", details.count);
  in.field("tracks", details.tracks);
  in.field("note", details.note);
  in.field("preview", details.preview);
}
inline void encode(ObjectWriter& out, const Details& details) {
  out.field("id", details.id);
  out.field("title", details.title);
  out.field("startedAt", details.startedAt);
  out.field("count", details.count);
  out.field("tracks", details.tracks);
  out.field("note", details.note);
  out.field("preview", details.preview);
}

inline Details someDetails() {
  // The count is 3 although there are two tracks, so a count of 2 made by an upgrade step can be
  // told from the stored one.
  return {*base::UUID::fromText("6BA7B810-9DAD-11D1-80B4-00C04FD430C8"),
          "Weekly / planning",
          {1'700'000'000'123, 3600},
          3,
          {{TrackKind::audio, marlowgate::Seconds(61.5), {{"Built-in", 2}, {"Headset", std::nullopt}}, {{"left", 0.5}}},
           {TrackKind::screen, marlowgate::Seconds(0.001), {}, {}}},
          std::nullopt,
          std::nullopt};
}

}  // namespace sample
