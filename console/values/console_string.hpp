#pragma once

#include <cstdint>
#include <string_view>

namespace console {

// A console string: bytes 0..255 and a length, no terminator. Permanent strings live until
// string_free; temporaries are released when consumed by string_assign or string_concat, or by
// free_temp_strings at the end of the statement that made them. Used on the program thread only.
struct console_string;

console_string* string_literal(const char* text, std::uint32_t length);
console_string* string_from_cstr(const char* text);
// A permanent read-only view outside the pool: never released, kept by reset_strings. For the
// runtime's own constant texts; each call makes a new one, so keep the result.
console_string* string_constant(const char* text, std::uint32_t length);
console_string* string_new(std::uint32_t length, int temporary);
console_string* string_assign(console_string* destination, console_string* source);
console_string* string_concat(console_string* left, console_string* right);
void string_free(console_string* s);

// The depth of the temporaries' stack (released ones included until their statement ends): the
// mark a statement releases back to.
std::uint32_t temp_string_mark();
std::int32_t free_temp_strings(std::uint32_t mark, std::int32_t value);

std::string_view string_bytes(const console_string* s);
// The writable bytes of a string made by string_new (its `length` bytes); nullptr for a view.
char* string_data(console_string* s);
std::uint32_t string_length(const console_string* s);

// The comparisons = and <>: -1 when true, 0 when false.
std::int32_t strings_equal(console_string* a, console_string* b);
std::int32_t strings_differ(console_string* a, console_string* b);

// Convenience for game code: a read-only view of a literal.
inline console_string* text(std::string_view literal) {
    return string_literal(literal.data(), static_cast<std::uint32_t>(literal.size()));
}

// Drops every string and temporary (a fresh run).
void reset_strings();

}  // namespace console
