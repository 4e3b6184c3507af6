#pragma once

#include "packages/formats/FieldList.hpp"
#include "packages/formats/FieldLister.hpp"
#include "packages/formats/ObjectReader.hpp"
#include "packages/formats/ObjectWriter.hpp"

// A record's reader, writer and path list, all three made from the one function that lists its
// fields: `template <typename Coder, typename R> void codeTrack(Coder& c, R& t) { c.field("kind",
// t.kind); ... }` then `MARLOWGATE_CODED_BY(Track, codeTrack)` in the record's namespace. A record
// whose reader checks more than its fields' forms writes its `decode` by hand and uses
// MARLOWGATE_WRITTEN_BY for the other two.
#define MARLOWGATE_WRITTEN_BY(Record, code)                                                 \
  void encode(::marlowgate::ObjectWriter& out, const Record& record) { code(out, record); } \
  void listFields(::marlowgate::FieldLister& out, const Record& record) { code(out, record); }

// A record whose every key is its member's name, listed once: `MARLOWGATE_CODED_FIELDS(Device, name,
// channels)` makes the three functions from the list (FieldList.hpp).
#define MARLOWGATE_CODED_FIELDS(Record, ...)                                                                          \
  void decode(::marlowgate::ObjectReader& in, Record& record) { MARLOWGATE_FIELDS(in, record, __VA_ARGS__); }         \
  void encode(::marlowgate::ObjectWriter& out, const Record& record) { MARLOWGATE_FIELDS(out, record, __VA_ARGS__); } \
  void listFields(::marlowgate::FieldLister& out, const Record& record) { MARLOWGATE_FIELDS(out, record, __VA_ARGS__); }

#define MARLOWGATE_CODED_BY(Record, code)                                           \
  void decode(::marlowgate::ObjectReader& in, Record& record) { code(in, record); } \
  MARLOWGATE_WRITTEN_BY(Record, code)
