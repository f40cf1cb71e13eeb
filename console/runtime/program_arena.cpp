#include "console/runtime/program_arena.hpp"

#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "console/runtime/flags.hpp"

namespace console {

namespace {

struct arena_block {
    std::unique_ptr<std::byte, decltype(&std::free)> memory{nullptr, &std::free};
    std::size_t size = 0;
};

struct program_arena {
    std::vector<arena_block> blocks;  // every block ever taken; the last is the current one
    std::size_t used = 0;             // bytes taken from the current block
};

program_arena& arena() {
    static program_arena instance;
    return instance;
}

constexpr std::size_t arena_granule = 8;

// A new current block; false when the heap refuses.
bool take_block(program_arena& a, std::size_t size) {
    auto* memory = static_cast<std::byte*>(std::calloc(size, 1));
    if (memory == nullptr)
        return false;
    a.blocks.push_back({{memory, &std::free}, size});
    a.used = 0;
    return true;
}

}  // namespace

void reset_program_arena() {
    program_arena& a = arena();
    a.blocks.clear();
    if (!take_block(a, first_arena_block))
        raise_error(error::arena_out_of_memory);
}

void* static_alloc(std::size_t size) {
    program_arena& a = arena();
    if (a.blocks.empty())
        reset_program_arena();
    const std::size_t limit = std::numeric_limits<std::size_t>::max();
    if (size > limit - (arena_granule - 1)) {
        raise_error(error::arena_out_of_memory);
        return nullptr;
    }
    size = (size + arena_granule - 1) / arena_granule * arena_granule;
    if (a.blocks.back().size - a.used < size) {
        // The rest of the old block is abandoned; the new one leaves room for growth.
        std::size_t previous = a.blocks.back().size;
        bool fits = previous <= (limit - size) / 2;
        if (!fits || !take_block(a, size + 2 * previous)) {
            raise_error(error::arena_out_of_memory);
            return nullptr;
        }
    }
    void* result = a.blocks.back().memory.get() + a.used;
    a.used += size;
    return result;
}

}  // namespace console
