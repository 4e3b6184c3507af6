#pragma once

#include <expected>
#include <utility>

// Returns from the enclosing function with the failure of `expression`, a call answering a
// std::expected, when it failed; goes on otherwise. The enclosing function answers a
// std::expected whose error type the failure converts to. A macro because only a macro can return
// from its caller; it is the one such helper in the program.
#define RETURN_IF_FAILED(expression)                              \
  do {                                                            \
    if (auto returnIfFailed_ = (expression); !returnIfFailed_)    \
      return std::unexpected(std::move(returnIfFailed_).error()); \
  } while (false)
