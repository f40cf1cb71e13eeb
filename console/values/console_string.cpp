/*
 * Keeps the console's strings as pooled records and tracks the temporaries that statements leave
 * behind. A string is taken from the free list, gets storage of its own or points at outside text,
 * and returns through give_back when it is freed, consumed or its statement ends. Temporaries also
 * sit on a stack: a caller takes temp_string_mark, builds its expression and passes the mark to
 * free_temp_strings. The pool is shared and has no lock. Allocation failures go to raise_error,
 * and the reading functions take a null string as empty.
 */
#include "console/values/console_string.hpp"

#include <cstring>
#include <new>
#include <vector>

#include "console/runtime/flags.hpp"

namespace console {

// Strings come from a pool that never shrinks: a released string keeps its storage for the next
// one, so a statement that builds the same strings again allocates nothing.
struct console_string {
    const char* bytes = nullptr;  // own storage or a read-only view
    std::uint32_t length = 0;
    char* storage = nullptr;
    std::uint32_t capacity = 0;
    bool view = false;
    bool temporary = false;
    bool in_use = false;
    bool constant = false;        // string_constant: outside the pool
    std::uint32_t temp_slot = 0;  // index in temporaries while registered
    console_string* next_free = nullptr;
};

namespace {

constexpr std::uint32_t least_capacity = 128;
constexpr std::uint32_t strings_per_block = 256;

struct string_pool {
    std::vector<console_string*> blocks;
    console_string* free_list = nullptr;
    // Registered temporaries in order; a released one leaves a null slot behind.
    std::vector<console_string*> temporaries;
};

// Never destroyed: the program thread may still hold strings while the process ends.
string_pool& pool() {
    static string_pool& instance = *new string_pool;
    return instance;
}

console_string* take_string() {
    string_pool& p = pool();
    if (p.free_list == nullptr) {
        console_string* block = new (std::nothrow) console_string[strings_per_block];
        if (block == nullptr) {
            raise_error(error::out_of_memory);
            return nullptr;
        }
        // The block is recorded before its strings are linked, so a failed push_back can delete it
        // while nothing on the free list points into it.
        try {
            p.blocks.push_back(block);
        } catch (const std::bad_alloc&) {
            delete[] block;
            raise_error(error::out_of_memory);
            return nullptr;
        }
        for (std::uint32_t i = strings_per_block; i-- > 0;) {
            block[i].next_free = p.free_list;
            p.free_list = &block[i];
        }
    }
    console_string* s = p.free_list;
    p.free_list = s->next_free;
    s->next_free = nullptr;
    s->in_use = true;
    s->view = false;
    s->temporary = false;
    s->length = 0;
    s->bytes = s->storage;
    return s;
}

void give_back(console_string* s) {
    s->in_use = false;
    s->temporary = false;
    s->view = false;
    s->length = 0;
    s->bytes = s->storage;
    s->next_free = pool().free_list;
    pool().free_list = s;
}

void register_temporary(console_string* s) {
    string_pool& p = pool();
    s->temporary = true;
    s->temp_slot = static_cast<std::uint32_t>(p.temporaries.size());
    try {
        p.temporaries.push_back(s);
    } catch (const std::bad_alloc&) {
        raise_error(error::out_of_memory);
    }
}

// Releases a temporary before the end of its statement (consumed by assign or concat).
void release_temporary(console_string* s) {
    // The slot is nulled rather than erased, since erasing would shift later strings away from
    // their temp_slot.
    pool().temporaries[s->temp_slot] = nullptr;
    give_back(s);
}

// Room for `length` bytes in the string's own storage; the old bytes are not kept.
bool reserve(console_string* s, std::uint32_t length) {
    if (length > s->capacity || s->storage == nullptr) {
        // Grows by doubling: with no storage yet, a length of 300 tries 128, 256, then 512. Past
        // half the 32-bit range doubling would wrap, so the exact length is taken.
        std::uint32_t capacity = s->capacity < least_capacity ? least_capacity : s->capacity;
        while (capacity < length)
            capacity = capacity > UINT32_MAX / 2 ? length : capacity * 2;
        char* storage = new (std::nothrow) char[capacity];
        if (storage == nullptr) {
            raise_error(error::out_of_memory);
            return false;
        }
        // Freed only once the new block exists, so a failed allocation leaves the string as it
        // was.
        delete[] s->storage;
        s->storage = storage;
        s->capacity = capacity;
    }
    s->view = false;
    s->bytes = s->storage;
    return true;
}

// The text is not copied and must outlive the view.
console_string* new_view(const char* text, std::uint32_t length) {
    console_string* s = take_string();
    if (s == nullptr)
        return nullptr;
    s->view = true;
    s->bytes = text;
    s->length = text == nullptr ? 0 : length;
    register_temporary(s);
    return s;
}

}  // namespace

console_string* string_literal(const char* text, std::uint32_t length) {
    return new_view(text, length);
}

console_string* string_from_cstr(const char* text) {
    return new_view(text, text == nullptr ? 0 : static_cast<std::uint32_t>(std::strlen(text)));
}

console_string* string_constant(const char* text, std::uint32_t length) {
    // Made without take_string, so reset_strings never meets it, and the constant flag makes
    // string_assign and string_free leave it alone.
    auto* s = new console_string;
    s->bytes = text;
    s->length = text == nullptr ? 0 : length;
    s->view = true;
    s->in_use = true;
    s->constant = true;
    return s;
}

console_string* string_new(std::uint32_t length, int temporary) {
    console_string* s = take_string();
    if (s == nullptr)
        return nullptr;
    if (!reserve(s, length)) {
        give_back(s);
        return nullptr;
    }
    s->length = length;
    if (temporary == 1)
        register_temporary(s);
    return s;
}

console_string* string_assign(console_string* destination, console_string* source) {
    if (destination == nullptr || destination == source || destination->constant)
        return destination;
    if (source == nullptr) {
        destination->length = 0;
        return destination;
    }
    // Only a temporary may lose its storage: a permanent source must keep its text, and storage
    // that a view still has from an earlier use does not hold the view's text. The swap sends the
    // destination's old buffer back to the pool with the source.
    if (source->temporary && !source->view && source->storage != nullptr) {
        // Hand the temporary's storage over instead of copying it.
        std::swap(destination->storage, source->storage);
        std::swap(destination->capacity, source->capacity);
        destination->view = false;
        destination->bytes = destination->storage;
        destination->length = source->length;
    } else if (reserve(destination, source->length)) {
        if (source->length != 0)
            std::memcpy(destination->storage, source->bytes, source->length);
        destination->length = source->length;
    }
    if (source->temporary)
        release_temporary(source);
    return destination;
}

console_string* string_concat(console_string* left, console_string* right) {
    // With one side empty the other operand itself is returned, still registered if it is a
    // temporary, so the result is not always a new string.
    if (string_length(right) == 0)
        return left;
    if (string_length(left) == 0)
        return right;
    // Added in 64 bits, since 0xFFFFFFFF + 1 would wrap to 0 in 32 bits and pass for a tiny
    // length.
    std::uint64_t total = std::uint64_t{left->length} + right->length;
    if (total > UINT32_MAX) {
        raise_error(error::out_of_memory);
        return nullptr;
    }
    console_string* result = string_new(static_cast<std::uint32_t>(total), 1);
    if (result == nullptr)
        return nullptr;
    std::memcpy(result->storage, left->bytes, left->length);
    std::memcpy(result->storage + left->length, right->bytes, right->length);
    if (left->temporary)
        release_temporary(left);
    if (right->temporary && right != left)
        release_temporary(right);
    return result;
}

void string_free(console_string* s) {
    if (s == nullptr || !s->in_use || s->constant)
        return;
    // A slot left in place would make free_temp_strings give the string back again, perhaps after
    // it had been handed out anew.
    if (s->temporary)
        pool().temporaries[s->temp_slot] = nullptr;
    give_back(s);
}

std::uint32_t temp_string_mark() {
    return static_cast<std::uint32_t>(pool().temporaries.size());
}

// Pops down to the mark and skips null slots: with mark 2 and five entries, of which slot 3 is
// null, slots 4 and 2 are released. The value passes through unchanged, so the call can wrap a
// statement's result.
std::int32_t free_temp_strings(std::uint32_t mark, std::int32_t value) {
    auto& temporaries = pool().temporaries;
    while (temporaries.size() > mark) {
        console_string* s = temporaries.back();
        temporaries.pop_back();
        if (s != nullptr)
            give_back(s);
    }
    return value;
}

std::string_view string_bytes(const console_string* s) {
    if (s == nullptr || s->length == 0)
        return {};
    return {s->bytes, s->length};
}

char* string_data(console_string* s) {
    return s == nullptr || s->view ? nullptr : s->storage;
}

std::uint32_t string_length(const console_string* s) {
    return s == nullptr ? 0 : s->length;
}

// Compares length and bytes exactly, null being equal to an empty string. Temporary operands are
// not consumed and wait for free_temp_strings.
std::int32_t strings_equal(console_string* a, console_string* b) {
    return string_bytes(a) == string_bytes(b) ? -1 : 0;
}

std::int32_t strings_differ(console_string* a, console_string* b) {
    return string_bytes(a) == string_bytes(b) ? 0 : -1;
}

void reset_strings() {
    string_pool& p = pool();
    p.temporaries.clear();
    // Emptied first, because give_back below pushes every string of every block, and those already
    // free would be linked twice. Going backwards puts the first block's first string at the head
    // again. Storage is kept, but pointers held from before must no longer be used.
    p.free_list = nullptr;
    for (auto block = p.blocks.rbegin(); block != p.blocks.rend(); ++block) {
        for (std::uint32_t i = strings_per_block; i-- > 0;)
            give_back(&(*block)[i]);
    }
}

}  // namespace console
