#pragma once
// One visitor from several lambdas, for std::visit over the variants of
// commands, input events, dialogs and launch requests.

namespace kelbo::formats {

template <class... F>
struct Overload : F... {
    using F::operator()...;
};

}  // namespace kelbo::formats
