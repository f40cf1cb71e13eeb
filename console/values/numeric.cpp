/*
 * Does the arithmetic of the game routines: a 24-bit random sequence, rounding to whole numbers,
 * array indices and powers. An array subscript passes through float_to_index and then
 * check_subscript, which raises an error for a bad index and puts 0 in its place. The random
 * functions share one global state, so a draw in one place changes what the next one gets.
 */
#include "console/values/numeric.hpp"

#include <bit>
#include <cfenv>
#include <climits>
#include <cmath>
#include <csignal>

#include "console/runtime/flags.hpp"

namespace console {

namespace {
std::uint32_t state = rnd_initial_state;
constexpr float state_scale = 16777216.0f;
}  // namespace

// A pending error gives 0 without advancing the sequence. Zero repeats the current number (5/256
// from the initial state), and a negative n reseeds from its bits: -1 is 0xBF800000, which makes
// the state 0x8000BF before the step.
float rnd(float n, bool given) {
    if (pending_error() != 0)
        return 0;
    if (!given)
        n = 1;
    if (n == 0)
        return static_cast<float>(state) / state_scale;
    if (n < 0) {
        auto bits = std::bit_cast<std::uint32_t>(n);
        state = (bits & 0xFFFFFFu) + (bits >> 24);
    }
    state = (state * 16598013u + 12820163u) & 0xFFFFFFu;
    return static_cast<float>(state) / state_scale;
}

std::uint32_t rnd_state() {
    return state;
}

void reset_rnd() {
    state = rnd_initial_state;
}

float int_single(float x) {
    return static_cast<float>(std::floor(static_cast<double>(x)));
}

std::int32_t float_to_int32(float x) {
    // Out of range and NaN give the value the hardware conversion gives.
    if (!(x >= -2147483648.0f && x < 2147483648.0f))
        return INT32_MIN;
    return static_cast<std::int32_t>(std::lrint(x));
}

std::uint64_t float_to_index(extended x) {
    constexpr extended two_63 = 9223372036854775808.0L;
    // Values from 2^63 up are converted less 2^63 and get the top bit back. A subscript of -1
    // becomes all ones, which check_subscript rejects with its single unsigned comparison.
    if (x > 9223372036854775807.0L) {
        extended reduced = x - two_63;
        if (!(reduced < two_63))
            return std::uint64_t{1} << 63;
        return static_cast<std::uint64_t>(std::llrintl(reduced)) | (std::uint64_t{1} << 63);
    }
    if (!(x >= -two_63))  // below the signed range, or NaN
        return std::uint64_t{1} << 63;
    return static_cast<std::uint64_t>(std::llrintl(x));
}

std::uint32_t check_subscript(std::uint32_t offset, std::uint32_t count) {
    if (offset < count)
        return offset;
    raise_error(error::subscript_out_of_range);
    return 0;
}

extended power(extended base, extended exponent) {
    if (base < 0 && (std::isnan(exponent) || exponent != std::floor(exponent))) {
        raise_error(error::illegal_function_call);
        return 0;
    }
    return std::pow(base, exponent);
}

float random_whole_number(float n) {
    extended r = rnd();
    float sum = static_cast<float>(r * static_cast<extended>(n) + 1);
    float whole = int_single(sum);
    // For n = 1 and the largest rnd, 16777215/16777216, the sum rounds to 2 as a single, so it is
    // cut back to 1.
    if (n >= 1 && whole > n)
        whole = n;
    return whole;
}

void set_fpu_precision() {
    // The precision is a property of the thread, so the once-flag is too.
    thread_local bool done = false;
    if (done)
        return;
    done = true;
#if defined(__x86_64__) || defined(__i386__)
    std::uint16_t control = 0;
    __asm__ volatile("fnstcw %0" : "=m"(control));
    control = static_cast<std::uint16_t>(control | 0x0300);  // 64-bit mantissa
    __asm__ volatile("fldcw %0" : : "m"(control));
#endif
}

void on_arithmetic_fault(int) {
    raise_error(error::division_by_zero);
}

void enter_game_routine_numerics() {
    set_fpu_precision();
    std::signal(SIGFPE, on_arithmetic_fault);
}

}  // namespace console
