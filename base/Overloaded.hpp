#pragma once

namespace base {

// One visitor made of several lambdas, one for each alternative of a variant:
// `std::visit(Overloaded{[](const A&) {...}, [](const B&) {...}}, value)`.
template <class... Cases>
struct Overloaded : Cases... {
  using Cases::operator()...;
};
// Deduced from the lambdas without it only by compilers that deduce an aggregate's arguments.
template <class... Cases>
Overloaded(Cases...) -> Overloaded<Cases...>;

}  // namespace base
