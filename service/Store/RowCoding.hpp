#pragma once

#include <string>

namespace tallowmere::service::stateRows {

// A record as its row's text (JSON), and the record a row's text holds, for every record a table
// keeps (RowCoding.cpp lists each one's fields once; a record of another type does not link). A
// body the record holds is named in the text by its digest: coded inside a `BodiesListedInto`
// scope it is listed there, read inside a `BodiesReadThrough` scope it is found through its reader
// (BodyRouting.hpp). A text that does not read as the record throws std::invalid_argument saying
// why (where it stops being JSON, a member of the wrong type, a number that is not a whole one of
// 64 bits, a case no list has, a body missing or of another size), never what it holds; a record
// that cannot be written (text that is not UTF-8) throws as well.
template <typename V>
std::string rowText(const V& record);
template <typename V>
V rowRecord(const std::string& text);

// Throws as `rowRecord` does when the text is not JSON whose numbers are whole ones of 64 bits,
// whatever record it holds: for a row whose record is not known from its key.
void checkRowText(const std::string& text);

}  // namespace tallowmere::service::stateRows
