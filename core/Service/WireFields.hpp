#pragma once

#include <string_view>
#include <tuple>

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

inline constexpr MustConvert mustConvert{};
inline constexpr MayBeAbsent mayBeAbsent{};
inline constexpr Flattened flattened{};
inline constexpr OmittedWhenEmpty omittedWhenEmpty{};
inline constexpr StorageAddress storageAddressOnly{};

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

// The list of a value from an area below this one, which cannot name its own: a specialisation
// with `static constexpr std::tuple fields`, in the header beside the bodies that carry it.
template <typename Record>
struct WireFieldsOf;

}  // namespace tallowmere::Wire
