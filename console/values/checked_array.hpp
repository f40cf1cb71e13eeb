#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "console/runtime/flags.hpp"
#include "console/values/console_string.hpp"
#include "console/values/numeric.hpp"

namespace console {

// The subscript rules of the game arrays (lower bound 0): a subscript is rounded to the nearest
// integer, ties to even, from extended precision; one outside 0..count-1 records error 9, a read
// then yields element 0 of that dimension and a store is skipped while an error is pending.
inline std::uint32_t subscript_position(extended subscript, std::uint32_t count) {
    auto offset = static_cast<std::uint32_t>(float_to_index(subscript));
    return check_subscript(offset, count);
}

namespace detail {
template <class Element>
inline void store_element(Element& slot, extended value) {
    if constexpr (std::is_same_v<Element, float>) {
        slot = static_cast<float>(value);
    } else {
        static_assert(std::is_same_v<Element, std::int16_t>);
        // 16-bit elements keep the low 16 bits of the rounded single.
        slot = static_cast<std::int16_t>(
            static_cast<std::uint16_t>(float_to_int32(static_cast<float>(value))));
    }
}
}  // namespace detail

template <class Element, std::uint32_t Count>
class checked_array {
    static_assert(std::is_same_v<Element, float> || std::is_same_v<Element, std::int16_t>);

  public:
    Element operator()(extended subscript) const {
        return elements_[subscript_position(subscript, Count)];
    }
    void store(extended subscript, extended value) {
        std::uint32_t position = subscript_position(subscript, Count);
        if (pending_error() == 0)
            detail::store_element(elements_[position], value);
    }
    // Plain access for tests and displays that know their index is valid.
    Element raw(std::uint32_t index) const { return elements_[index]; }
    static constexpr std::uint32_t count() { return Count; }

  private:
    std::array<Element, Count> elements_{};
};

template <class Element, std::uint32_t Count1, std::uint32_t Count2>
class checked_array2 {
    static_assert(std::is_same_v<Element, float> || std::is_same_v<Element, std::int16_t>);

  public:
    Element operator()(extended first, extended second) const {
        return elements_[position(first, second)];
    }
    void store(extended first, extended second, extended value) {
        std::uint32_t p = position(first, second);
        if (pending_error() == 0)
            detail::store_element(elements_[p], value);
    }
    Element raw(std::uint32_t first, std::uint32_t second) const {
        return elements_[first + second * Count1];
    }

  private:
    static std::uint32_t position(extended first, extended second) {
        std::uint32_t a = subscript_position(first, Count1);
        std::uint32_t b = subscript_position(second, Count2);
        return a + b * Count1;
    }
    std::array<Element, Count1 * Count2> elements_{};
};

// String elements: a store assigns the string (consuming a temporary source).
template <std::uint32_t Count>
class checked_string_array {
  public:
    checked_string_array() {
        for (auto& s : elements_)
            s = string_new(0, 0);
    }
    console_string* operator()(extended subscript) const {
        return elements_[subscript_position(subscript, Count)];
    }
    void store(extended subscript, console_string* value) {
        std::uint32_t position = subscript_position(subscript, Count);
        if (pending_error() == 0)
            string_assign(elements_[position], value);
    }
    console_string* raw(std::uint32_t index) const { return elements_[index]; }

  private:
    std::array<console_string*, Count> elements_{};
};

}  // namespace console
