#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <utility>

// A body the client and the service both speak names its members once, as `wireFields`: each key
// beside the member that holds it. The writer and the reader (WireFieldCoding.hpp) both walk that
// one list, so a key cannot be written under one spelling and read under another. The list knows
// no JSON; the value header only names keys and members.
namespace tallowmere::Wire {

// How one member reads beyond what its type says (an id, a moment, bytes or a closed-list word
// convert from text; a present optional that does not convert reads as absent in an answer).
struct AsTyped {};
// A present optional whose text does not convert leaves the whole record unread.
struct MustConvert {};
// A nested record, list, flag or integer that may be absent: then it keeps its default.
struct MayBeAbsent {};
// A list left out when it is empty, and read as empty when it is absent.
struct OmittedWhenEmpty {};
// A list of records in an answer whose elements that do not convert are left out, the rest kept
// (as a list of texts always does).
struct LeftOutWhenUnread {};
// A record whose members sit among the outer one's, each under a key of its own. An optional one
// is there only when every required member of its own is there and converts.
struct Flattened {};
// A closed-list word the reader does not know reads as `value`, a word of a newer peer.
template <typename Word>
struct UnknownAs {
  Word value;
};
template <typename Word>
UnknownAs(Word) -> UnknownAs<Word>;
// A storage address, taken only when it is https with a host: another one is absent when optional
// and leaves the record unread when required.
struct StorageAddress {};
// An optional written as null when absent (a key copy's costs and salt), where a peer expects the
// key to be there.
struct NullWhenAbsent {};
// An optional record that does not convert in an answer is absent, and the record around it still
// reads (a key copy the keys answer holds).
struct AbsentWhenUnread {};
// A record of a lower area that the formats package codes (its `encode` and `decode`, as a crash
// report's), carried as that object; one that cannot be written is written as null, which no
// reader takes.
struct FormatsCoded {};
// A list of closed-list words, spelled on the wire as `words` has them (where that differs from
// the stored word); a word the reader does not know is left out, an element that is not a text
// fails the body.
template <typename Word, std::size_t count>
struct WordsOnTheWire {
  std::array<std::pair<Word, std::string_view>, count> words;
};

inline constexpr MustConvert mustConvert{};
inline constexpr MayBeAbsent mayBeAbsent{};
inline constexpr Flattened flattened{};
inline constexpr OmittedWhenEmpty omittedWhenEmpty{};
inline constexpr LeftOutWhenUnread leftOutWhenUnread{};
inline constexpr StorageAddress storageAddressOnly{};
inline constexpr NullWhenAbsent nullWhenAbsent{};
inline constexpr AbsentWhenUnread absentWhenUnread{};
inline constexpr FormatsCoded formatsCoded{};

template <typename Record, typename Value, typename Rule = AsTyped>
struct WireField {
  std::string_view key;
  Value Record::*member;
  Rule rule{};
};

template <typename Record, typename Value, typename Rule = AsTyped>
constexpr WireField<Record, Value, Rule> wireField(std::string_view key, Value Record::*member, Rule rule = {}) {
  return {key, member, rule};
}

// Members of the record that the wire carries together in one object of their own under `key`
// (a sign-in's account, a sign-up's key copies). The object is required.
template <typename Fields>
struct WireGroup {
  std::string_view key;
  Fields fields;
};

template <typename... Field>
constexpr WireGroup<std::tuple<Field...>> wireGroup(std::string_view key, Field... fields) {
  return {key, std::tuple{fields...}};
}

// The same for optional members that only mean something together: the object is written when
// every one is there, and may be absent; when it is there, every member is required (an
// approval's account).
template <typename Fields>
struct OptionalWireGroup {
  std::string_view key;
  Fields fields;
};

template <typename... Field>
constexpr OptionalWireGroup<std::tuple<Field...>> optionalWireGroup(std::string_view key, Field... fields) {
  return {key, std::tuple{fields...}};
}

// A record flattened among the outer one's members under keys of this body's own (an approval
// status's offer, whose public key is the approver's), rather than its own list's.
template <typename Fields>
struct FlattenedAs {
  Fields fields;
};

template <typename... Field>
constexpr FlattenedAs<std::tuple<Field...>> flattenedAs(Field... fields) {
  return {std::tuple{fields...}};
}

// The list of a value from an area below this one, which cannot name its own: a specialisation
// with `static constexpr std::tuple fields`, in the header beside the bodies that carry it.
template <typename Record>
struct WireFieldsOf;

}  // namespace tallowmere::Wire
