/*
 * Builds the flat record of one usage event and declares how it is coded. Callers reach make
 * through the template in the header; it copies the context and turns each typed property into
 * JSON through jsonOf.
 */
#include "packages/events/QueuedEvent.hpp"

#include <string_view>

#include "base/Overloaded.hpp"
#include "base/Text.hpp"
#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/RecordCoding.hpp"

namespace marlowgate {

// There is no catch-all lambda, so a new kind of value that none of these accepts stops the build.
// Ids are lower-cased here, so their spelling does not depend on the case that text() gives.
JSONValue jsonOf(const EventValue& value) {
  return std::visit(base::Overloaded{
                        [](std::int64_t count) { return JSONValue(count); },
                        [](bool flag) { return JSONValue(flag); },
                        [](EventToken token) { return JSONValue(token.text()); },
                        [](const base::UUID& id) { return JSONValue(base::lowerCased(id.text())); },
                    },
                    value.storage());
}

QueuedEvent QueuedEvent::make(EventToken name, const EventProperties& properties, const base::UUID& id,
                              const Timestamp& at, std::int64_t utcOffsetMinutes, const EventContext& context,
                              std::int64_t vocabularyVersion) {
  // Designated initialisers must follow the order of the members in the struct, so reordering the
  // fields there means reordering these too.
  QueuedEvent queued{
      .eventID = id,
      .name = std::string(name.text()),
      .at = at,
      .utcOffsetMinutes = utcOffsetMinutes,
      .installID = context.installID,
      .accountID = context.accountID,
      .platform = context.platform,
      .vocabularyVersion = vocabularyVersion,
      .appVersion = context.appVersion,
      .build = context.build,
      .osVersion = context.osVersion,
      .machineClass = context.machineClass,
      .locale = context.locale,
      .configVersion = context.configVersion,
      .appID = context.appID,
      .properties = {},
  };
  // insert_or_assign lets the later value win where insert would keep the first: count 1 followed
  // by count 2 leaves one key holding 2.
  for (const auto& property : properties)
    queued.properties.insert_or_assign(std::string(property.name.text()), jsonOf(property.value));
  return queued;
}

// One list of members serves both directions; optional members are left out when absent and read
// as absent when missing or null.
MARLOWGATE_CODED_FIELDS(QueuedEvent, eventID, name, at, utcOffsetMinutes, installID, accountID, platform,
                        vocabularyVersion, appVersion, build, osVersion, machineClass, locale, configVersion, appID,
                        properties)

std::vector<std::string> QueuedEvent::fieldPaths() { return listedPaths<QueuedEvent>(); }

}  // namespace marlowgate
