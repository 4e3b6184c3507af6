#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/EnumText.hpp"
#include "base/HttpsAddress.hpp"
#include "core/Service/Wire.hpp"
#include "core/Service/WireFields.hpp"
#include "core/Service/WireReader.hpp"
#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/JSONValue.hpp"

// Writes and reads a record by its `wireFields` (WireFields.hpp): the writer through `put` and
// `putOptional`, the reader through a `Wire::Reader`, so every rule of the wire holds for listed
// members as for the rest (a missing, null or mistyped required member and a mistyped optional one
// fail the body; moments beyond the clock's range do not convert).
namespace tallowmere::Wire {

template <typename Record>
concept ListsWireFields = requires {
  Record::wireFields;
}
|| requires { WireFieldsOf<Record>::fields; };

template <ListsWireFields Record>
constexpr const auto& wireFieldsOf() {
  if constexpr (requires { Record::wireFields; })
    return Record::wireFields;
  else
    return WireFieldsOf<Record>::fields;
}

// What a present value that does not convert means.
enum class Unconverted {
  // In an answer: the record does not read when the value is required (or `mustConvert`); an
  // optional one is absent. The caller decides what an unread record costs.
  leavesRecordUnread,
  // In a request: any one fails the body.
  failsBody,
};

namespace fieldCoding {

template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
struct IsRecordList : std::false_type {};
template <ListsWireFields Record>
struct IsRecordList<std::vector<Record>> : std::true_type {};

template <typename T>
struct IsWireGroup : std::false_type {};
template <typename Fields>
struct IsWireGroup<WireGroup<Fields>> : std::true_type {};

// A value written as one text by the wire's conventions.
template <typename T>
inline constexpr bool isTextValue =
    std::is_same_v<T, std::string> || std::is_same_v<T, base::UUID> || std::is_same_v<T, Moment> ||
    std::is_same_v<T, base::Bytes> || base::HasEnumTexts<T>;

// A list of such texts (ids, moments, words); one that does not convert is left out.
template <typename T>
struct IsTextList : std::false_type {};
template <typename T>
struct IsTextList<std::vector<T>> : std::bool_constant<isTextValue<T>> {};

// Objects a body carries as they are (queued events, in their own form).
template <typename T>
inline constexpr bool isObjectList = std::is_same_v<T, std::vector<marlowgate::JSONObject>>;

// Texts by name, as one object (the headers an upload is sent with).
template <typename T>
inline constexpr bool isTextMap = std::is_same_v<T, std::map<std::string, std::string>>;

template <typename T>
struct IsOptionalWireGroup : std::false_type {};
template <typename Fields>
struct IsOptionalWireGroup<OptionalWireGroup<Fields>> : std::true_type {};

template <typename T>
struct IsFlattenedAs : std::false_type {};
template <typename Fields>
struct IsFlattenedAs<FlattenedAs<Fields>> : std::true_type {};

template <typename T>
struct IsWireWords : std::false_type {};
template <typename Word, std::size_t count>
struct IsWireWords<WordsOnTheWire<Word, count>> : std::true_type {};

template <typename Value>
std::optional<Value> converted(const std::string& text) {
  if constexpr (std::is_same_v<Value, base::UUID>)
    return id(text);
  else if constexpr (std::is_same_v<Value, Moment>)
    return moment(text);
  else if constexpr (std::is_same_v<Value, base::Bytes>)
    return bytes(text);
  else if constexpr (base::HasEnumTexts<Value>)
    return base::fromText<Value>(text);
  else
    return text;
}

template <typename Value, typename Rule>
void putField(marlowgate::JSONObject& out, std::string_view key, const Value& value, const Rule& rule);

// One listed member, or a group of them in an object of their own.
template <typename Record, typename Entry>
void putEntry(marlowgate::JSONObject& out, const Record& record, const Entry& entry) {
  if constexpr (IsOptionalWireGroup<Entry>::value) {
    const bool whole =
        std::apply([&](const auto&... field) { return (bool(record.*field.member) && ...); }, entry.fields);
    if (!whole) return;
    marlowgate::JSONObject group;
    std::apply([&](const auto&... field) { (putField(group, field.key, record.*field.member, field.rule), ...); },
               entry.fields);
    out.emplace(entry.key, std::move(group));
  } else if constexpr (IsWireGroup<Entry>::value) {
    marlowgate::JSONObject group;
    std::apply([&](const auto&... field) { (putField(group, field.key, record.*field.member, field.rule), ...); },
               entry.fields);
    out.emplace(entry.key, std::move(group));
  } else {
    putField(out, entry.key, record.*entry.member, entry.rule);
  }
}

template <typename Word, std::size_t count>
marlowgate::JSONArray wordsArray(const std::vector<Word>& words, const WordsOnTheWire<Word, count>& rule) {
  marlowgate::JSONArray list;
  for (const auto& word : words)
    for (const auto& [each, text] : rule.words)
      if (each == word) list.emplace_back(std::string(text));
  return list;
}

}  // namespace fieldCoding

// Every listed member of `record` into `out`; absent optionals are left out.
template <ListsWireFields Record>
void putFields(marlowgate::JSONObject& out, const Record& record) {
  std::apply([&](const auto&... entry) { (fieldCoding::putEntry(out, record, entry), ...); }, wireFieldsOf<Record>());
}

// The key a listed member goes under; empty for a member the list does not name.
template <ListsWireFields Record, typename Value>
constexpr std::string_view keyOf(Value Record::*member) {
  std::string_view key;
  std::apply(
      [&](const auto&... field) {
        auto match = [&](const auto& each) {
          if constexpr (requires { each.member; })
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(each.member)>, Value Record::*>)
              if (each.member == member) key = each.key;
        };
        (match(field), ...);
      },
      wireFieldsOf<Record>());
  return key;
}

template <ListsWireFields Record>
marlowgate::JSONObject fieldsObject(const Record& record) {
  marlowgate::JSONObject out;
  putFields(out, record);
  return out;
}

// Each record of the list as its object, in order.
template <ListsWireFields Record>
marlowgate::JSONArray fieldsArray(const std::vector<Record>& records) {
  marlowgate::JSONArray list;
  list.reserve(records.size());
  for (const auto& record : records) list.emplace_back(fieldsObject(record));
  return list;
}

template <ListsWireFields Record>
bool readFields(Reader& in, Record& record, Unconverted unconverted);

namespace fieldCoding {

template <typename Value, typename Rule>
void putField(marlowgate::JSONObject& out, std::string_view key, const Value& value, const Rule& rule) {
  if constexpr (IsFlattenedAs<Rule>::value) {
    if (value)
      std::apply([&](const auto&... field) { (putField(out, field.key, (*value).*field.member, field.rule), ...); },
                 rule.fields);
  } else if constexpr (IsOptional<Value>::value && std::is_same_v<Rule, Flattened>) {
    if (value) putFields(out, *value);
  } else if constexpr (std::is_same_v<Rule, Flattened>) {
    putFields(out, value);
  } else if constexpr (std::is_same_v<Rule, FormatsCoded>) {
    auto json = marlowgate::toJSON(value);
    out.emplace(key, json ? std::move(*json) : marlowgate::JSONValue());
  } else if constexpr (IsOptional<Value>::value && std::is_same_v<Rule, NullWhenAbsent>) {
    if (value)
      putField(out, key, *value, AsTyped{});
    else
      out.emplace(key, marlowgate::JSONValue());
  } else if constexpr (IsOptional<Value>::value) {
    if (value) putField(out, key, *value, rule);
  } else if constexpr (IsWireWords<Rule>::value) {
    out.emplace(key, wordsArray(value, rule));
  } else if constexpr (IsRecordList<Value>::value) {
    if (std::is_same_v<Rule, OmittedWhenEmpty> && value.empty()) return;
    out.emplace(key, fieldsArray(value));
  } else if constexpr (ListsWireFields<Value>) {
    out.emplace(key, fieldsObject(value));
  } else if constexpr (isObjectList<Value>) {
    out.emplace(key, marlowgate::JSONArray(value.begin(), value.end()));
  } else if constexpr (isTextMap<Value>) {
    marlowgate::JSONObject texts;
    for (const auto& [name, text] : value) texts.emplace(name, text);
    out.emplace(key, std::move(texts));
  } else if constexpr (IsTextList<Value>::value) {
    marlowgate::JSONArray list;
    for (const auto& each : value) list.emplace_back(wireValue(each));
    out.emplace(key, std::move(list));
  } else {
    put(out, key, value);
  }
}

// A list of texts or of objects as they are; an element of another JSON type fails `in`.
template <typename Value>
bool readValues(Reader& in, std::string_view key, Value& value) {
  const auto* list = in.array(key);
  value.clear();
  if (!list) return true;  // `in` has failed
  for (const auto& element : *list) {
    if constexpr (isObjectList<Value>) {
      if (!element.object()) {
        in.fail();
        return true;
      }
      value.push_back(*element.object());
    } else {
      if (!element.string()) {
        in.fail();
        return true;
      }
      if (auto each = converted<typename Value::value_type>(*element.string())) value.push_back(std::move(*each));
    }
  }
  return true;
}

// Each element of a list as one record; false when one is not an object or does not read, which
// leaves the outer record unread (and fails a request, as `readFields` does for any member).
template <typename Record, typename Rule>
bool readList(Reader& in, std::string_view key, std::vector<Record>& value, Unconverted unconverted) {
  const bool mayBeAbsent = std::is_same_v<Rule, MayBeAbsent> || std::is_same_v<Rule, OmittedWhenEmpty>;
  const auto* list = mayBeAbsent ? in.optionalArray(key) : in.array(key);
  value.clear();
  if (!list) return true;  // absent: empty, or `in` has failed
  bool read = true;
  for (const auto& element : *list) {
    const auto* object = element.object();
    Record each;
    if (object) {
      Reader one(*object);
      const bool converted = readFields(one, each, unconverted);
      if (!converted && !one.failed() && std::is_same_v<Rule, LeftOutWhenUnread>) continue;
      read = converted && !one.failed() && read;
    } else {
      read = false;
    }
    value.push_back(std::move(each));
  }
  return read;
}

template <typename Value, typename Rule>
bool readOptional(Reader& in, std::string_view key, std::optional<Value>& value, const Rule&, Unconverted unconverted);

// A flattened record's members (`fields`), read from the outer object: it is none unless each
// required member is there and converts. Its optional members read as any optional does.
template <typename Record, typename Fields>
bool readFlattened(Reader& in, std::optional<Record>& value, const Fields& fields, Unconverted unconverted) {
  Record record;
  bool whole = true;
  auto readOne = [&](const auto& field) {
    auto& member = record.*field.member;
    using Member = std::remove_cvref_t<decltype(member)>;
    if constexpr (IsOptional<Member>::value) {
      return readOptional(in, field.key, member, field.rule, unconverted);
    } else {
      std::optional<Member> read;
      readOptional(in, field.key, read, field.rule, Unconverted::leavesRecordUnread);
      if (read) member = std::move(*read);
      whole = whole && read.has_value();
      return true;
    }
  };
  bool read = true;
  std::apply([&](const auto&... field) { ((read = readOne(field) && read), ...); }, fields);
  value = whole ? std::optional(std::move(record)) : std::nullopt;
  return read;
}

// A required member; false when it is there but does not convert.
template <typename Value, typename Rule>
bool readValue(Reader& in, std::string_view key, Value& value, const Rule& rule, Unconverted unconverted) {
  if constexpr (IsRecordList<Value>::value) {
    return readList<typename Value::value_type, Rule>(in, key, value, unconverted);
  } else if constexpr (isObjectList<Value> || IsTextList<Value>::value) {
    return readValues(in, key, value);
  } else if constexpr (std::is_same_v<Rule, FormatsCoded>) {
    const auto* object = in.object(key);
    if (!object) return true;  // `in` has failed
    auto read = marlowgate::fromJSON<Value>(marlowgate::JSONValue(*object));
    if (read)
      value = std::move(*read);
    else
      in.fail();
    return true;
  } else if constexpr (isTextMap<Value>) {
    const auto* object = in.object(key);
    value.clear();
    if (!object) return true;  // `in` has failed
    for (const auto& [name, text] : *object) {
      if (!text.string()) {
        in.fail();
        return true;
      }
      value.emplace(name, *text.string());
    }
    return true;
  } else if constexpr (ListsWireFields<Value>) {
    const auto* object = std::is_same_v<Rule, MayBeAbsent> ? in.optionalObject(key) : in.object(key);
    if (!object) return true;  // absent: the defaults, or `in` has failed
    Reader inner(*object);
    const bool read = readFields(inner, value, unconverted);
    if (inner.failed()) in.fail();
    return read;
  } else if constexpr (std::is_same_v<Value, bool>) {
    value = std::is_same_v<Rule, MayBeAbsent> ? in.optionalFlag(key).value_or(value) : in.flag(key);
    return true;
  } else if constexpr (std::is_same_v<Value, std::int64_t>) {
    value = std::is_same_v<Rule, MayBeAbsent> ? in.optionalInteger(key).value_or(value) : in.integer(key);
    return true;
  } else {
    auto read = converted<Value>(in.text(key));
    if constexpr (requires { rule.value; }) read = read.value_or(rule.value);
    if constexpr (std::is_same_v<Rule, StorageAddress>)
      if (read && !base::isHttpsAddress(*read)) read.reset();
    if (!read) return false;
    value = std::move(*read);
    return true;
  }
}

// An optional member: absent or null is none; false when it is there but does not convert and
// that matters.
template <typename Value, typename Rule>
bool readOptional(Reader& in, std::string_view key, std::optional<Value>& value, const Rule&, Unconverted unconverted) {
  if constexpr (ListsWireFields<Value>) {
    value.reset();
    const auto* object = in.optionalObject(key);
    if (!object) return true;
    Reader inner(*object);
    Value record;
    const bool read = readFields(inner, record, unconverted);
    if (inner.failed()) in.fail();
    if (read) value = std::move(record);
    return read || std::is_same_v<Rule, AbsentWhenUnread>;
  } else if constexpr (std::is_same_v<Value, bool>) {
    value = in.optionalFlag(key);
    return true;
  } else if constexpr (std::is_same_v<Value, std::int64_t>) {
    value = in.optionalInteger(key);
    return true;
  } else {
    auto text = in.optionalText(key);
    if constexpr (std::is_same_v<Rule, StorageAddress>)
      if (text && !base::isHttpsAddress(*text)) text.reset();
    value = text ? converted<Value>(*text) : std::nullopt;
    return value || !text || (unconverted == Unconverted::leavesRecordUnread && !std::is_same_v<Rule, MustConvert>);
  }
}

// A list of words; an optional one is none when absent or null.
template <typename Value, typename Word, std::size_t count>
bool readWords(Reader& in, std::string_view key, Value& value, const WordsOnTheWire<Word, count>& rule) {
  const auto* list = IsOptional<Value>::value ? in.optionalArray(key) : in.array(key);
  value = {};
  if (!list) return true;  // absent, or `in` has failed
  std::vector<Word> words;
  for (const auto& element : *list) {
    const auto* text = element.string();
    if (!text) {
      in.fail();
      break;
    }
    for (const auto& [each, spelled] : rule.words)
      if (spelled == *text) words.push_back(each);
  }
  value = std::move(words);
  return true;
}

template <typename Value, typename Rule>
bool readField(Reader& in, std::string_view key, Value& value, const Rule& rule, Unconverted unconverted) {
  if constexpr (IsWireWords<Rule>::value)
    return readWords(in, key, value, rule);
  else if constexpr (IsFlattenedAs<Rule>::value)
    return readFlattened(in, value, rule.fields, unconverted);
  else if constexpr (IsOptional<Value>::value && std::is_same_v<Rule, Flattened>)
    return readFlattened(in, value, wireFieldsOf<typename Value::value_type>(), unconverted);
  else if constexpr (std::is_same_v<Rule, Flattened>)
    return readFields(in, value, unconverted);
  else if constexpr (IsOptional<Value>::value)
    return readOptional(in, key, value, rule, unconverted);
  else
    return readValue(in, key, value, rule, unconverted);
}

// One listed member, or a group of them from the object of their own; the group's object is required.
template <typename Record, typename Entry>
bool readEntry(Reader& in, Record& record, const Entry& entry, Unconverted unconverted) {
  if constexpr (IsWireGroup<Entry>::value || IsOptionalWireGroup<Entry>::value) {
    const auto* object = IsWireGroup<Entry>::value ? in.object(entry.key) : in.optionalObject(entry.key);
    if (!object) return true;  // absent, or `in` has failed
    if constexpr (IsOptionalWireGroup<Entry>::value) {
      // There, the group is whole: each of its members is required.
      const bool whole = std::apply(
          [&](const auto&... field) {
            return ((object->contains(field.key) && !object->find(field.key)->second.isNull()) && ...);
          },
          entry.fields);
      if (!whole) in.fail();
    }
    Reader inner(*object);
    bool read = true;
    std::apply(
        [&](const auto&... field) {
          ((read = readField(inner, field.key, record.*field.member, field.rule, unconverted) && read), ...);
        },
        entry.fields);
    if (inner.failed()) in.fail();
    return read;
  } else {
    return readField(in, entry.key, record.*entry.member, entry.rule, unconverted);
  }
}

}  // namespace fieldCoding

// Every listed member of `record` from `in`. Members of another JSON type fail `in`; a value that
// does not convert counts as `unconverted` says, and the answer is false when it leaves the
// record unread (a failed body fails `in` instead).
template <ListsWireFields Record>
bool readFields(Reader& in, Record& record, Unconverted unconverted) {
  bool read = true;
  std::apply(
      [&](const auto&... entry) { ((read = fieldCoding::readEntry(in, record, entry, unconverted) && read), ...); },
      wireFieldsOf<Record>());
  if (!read && unconverted == Unconverted::failsBody) in.fail();
  return read;
}

// An answer's record: false when a required value does not convert.
template <ListsWireFields Record>
bool readAnswerFields(Reader& in, Record& record) {
  return readFields(in, record, Unconverted::leavesRecordUnread);
}

// One answer object that is a listed record and nothing more; none when it does not read.
template <ListsWireFields Record>
std::optional<Record> answerRecord(const marlowgate::JSONObject& object) {
  Reader in(object);
  Record record;
  const bool read = readAnswerFields(in, record);
  if (in.failed() || !read) return std::nullopt;
  return record;
}

// A body that is one listed record.
template <ListsWireFields Record>
std::optional<Record> recordAnswer(base::ByteView body) {
  auto object = objectOf(body);
  if (!object) return std::nullopt;
  return answerRecord<Record>(*object);
}

// A request's record: any value that does not convert fails the body.
template <ListsWireFields Record>
void readRequestFields(Reader& in, Record& record) {
  readFields(in, record, Unconverted::failsBody);
}

}  // namespace tallowmere::Wire
