#pragma once

#include <span>
#include <string>
#include <string_view>

namespace tallowmere::service {

// One-dimensional arrays in PostgreSQL's binary form, bound as a single parameter: a statement
// given every row of a change at once (`unnest($1::bytea[], …)`) is parsed, planned and run once
// however many rows the change has. Each element is kept as its bytes.
std::string postgresByteaArray(std::span<const std::string_view> elements);
std::string postgresTextArray(std::span<const std::string_view> elements);

}  // namespace tallowmere::service
