#pragma once

#include <cstdint>

namespace console {

// Expressions of the game routines are evaluated with a 64-bit mantissa and rounded to single
// precision only where a single is stored or passed.
using extended = long double;

inline constexpr std::uint32_t rnd_initial_state = 0x50000;

float rnd(float n = 1.0f, bool given = true);
std::uint32_t rnd_state();
void reset_rnd();

float int_single(float x);
std::int32_t float_to_int32(float x);
std::uint64_t float_to_index(extended x);
std::uint32_t check_subscript(std::uint32_t offset, std::uint32_t count);
extended power(extended base, extended exponent);

// A random whole number from 1 to n: int_single of the single nearest to rnd * n + 1, with a
// result above n counting as n (n >= 1).
float random_whole_number(float n);

void set_fpu_precision();
void on_arithmetic_fault(int signal_number);
// Both steps that open a game routine: the precision once per run, the handler on every entry.
void enter_game_routine_numerics();

}  // namespace console
