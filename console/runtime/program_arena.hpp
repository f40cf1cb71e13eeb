#pragma once

#include <cstddef>
#include <new>

namespace console {

// Memory for the game routine's data; never given back. Blocks come zero-filled.
void* static_alloc(std::size_t size);
template <class T>
T& static_new() {
    return *new (static_alloc(sizeof(T))) T{};
}
inline constexpr std::size_t first_arena_block = 1048576;
void reset_program_arena();  // a fresh first block of 1 MiB

}  // namespace console
