#pragma once

// The coding types by name, for a header that declares a record's decoder, encoder, lister and file kind
// without including their definitions (the way <iosfwd> names the streams).
namespace marlowgate {
class ObjectReader;
class ObjectWriter;
class FieldLister;
template <typename Record>
struct FileKind;
}  // namespace marlowgate
