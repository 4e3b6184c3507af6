#pragma once

// The fields of a record whose JSON keys are their members' names, each named once:
// `MARLOWGATE_FIELDS(coder, track, kind, length, devices)` is
// `coder.field("kind", track.kind); coder.field("length", track.length); ...`, in that order. A key
// that differs from its member, or a field read with a codec or a fallback, is written out beside it.
#define MARLOWGATE_FIELDS(coder, record, ...) \
  __VA_OPT__(MARLOWGATE_FIELDS_EXPAND(MARLOWGATE_FIELDS_EACH(coder, record, __VA_ARGS__)))

// The preprocessor has no loop: each rescan of the expansion names one more field, and the nested
// expansions below give 4^4 = 256 rescans, more fields than any record holds.
#define MARLOWGATE_FIELDS_EACH(coder, record, first, ...) \
  coder.field(#first, record.first)                       \
      __VA_OPT__(; MARLOWGATE_FIELDS_AGAIN MARLOWGATE_FIELDS_PARENS(coder, record, __VA_ARGS__))
#define MARLOWGATE_FIELDS_PARENS ()
#define MARLOWGATE_FIELDS_AGAIN() MARLOWGATE_FIELDS_EACH
#define MARLOWGATE_FIELDS_EXPAND(...) \
  MARLOWGATE_FIELDS_EXPAND3(          \
      MARLOWGATE_FIELDS_EXPAND3(MARLOWGATE_FIELDS_EXPAND3(MARLOWGATE_FIELDS_EXPAND3(__VA_ARGS__))))
#define MARLOWGATE_FIELDS_EXPAND3(...) \
  MARLOWGATE_FIELDS_EXPAND2(           \
      MARLOWGATE_FIELDS_EXPAND2(MARLOWGATE_FIELDS_EXPAND2(MARLOWGATE_FIELDS_EXPAND2(__VA_ARGS__))))
#define MARLOWGATE_FIELDS_EXPAND2(...) \
  MARLOWGATE_FIELDS_EXPAND1(           \
      MARLOWGATE_FIELDS_EXPAND1(MARLOWGATE_FIELDS_EXPAND1(MARLOWGATE_FIELDS_EXPAND1(__VA_ARGS__))))
#define MARLOWGATE_FIELDS_EXPAND1(...) __VA_ARGS__
