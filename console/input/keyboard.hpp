#pragma once

#include <atomic>
#include <cstdint>

#include "console/values/console_string.hpp"

namespace console {

// Key codes handed to key_down and key_up: a character 0..255, an extended key as scan * 256,
// and codes of their own for the modifier, lock, Pause and Break keys.
namespace key {
inline constexpr int extended(int scan) {
    return scan * 256;
}
inline constexpr int backspace = 8, tab = 9, enter = 13, escape = 27, space = 32;
// The characters a window system hands on for Ctrl+Enter (under its own Ctrl mapping) and Delete.
inline constexpr int ctrl_enter_character = 10, delete_character = 127;
inline constexpr int home = extended(71), up = extended(72), page_up = extended(73);
inline constexpr int left = extended(75), right = extended(77), end = extended(79);
inline constexpr int down = extended(80), page_down = extended(81);
inline constexpr int insert = extended(82), del = extended(83);
inline constexpr int f1 = extended(59), f10 = extended(68), f11 = extended(133),
                     f12 = extended(134);
inline constexpr int f(int n) {
    return n <= 10 ? extended(58 + n) : extended(122 + n);
}
inline constexpr int left_shift = 0x10001, right_shift = 0x10002;
inline constexpr int left_ctrl = 0x10003, right_ctrl = 0x10004;
inline constexpr int left_alt = 0x10005, right_alt = 0x10006;
inline constexpr int num_lock = 0x10007, caps_lock = 0x10008;
inline constexpr int pause = 0x10009, brk = 0x1000a;
}  // namespace key

// Window-thread entry points (and housekeeping thread for the lock keys).
void key_down(int code);
void key_up(int code);
// A character as a window system that applies its own Ctrl mapping produced it (Shift and Caps
// Lock applied): the Ctrl and Delete rules, then key_down or key_up. The X window does not come
// this way: it looks the key itself up and hands key_down the key's own character.
void character_event(int character, bool down);

// The keys waiting to be read: 16 two-byte slots at offsets 30..60 of the emulated BIOS area.
// Written by key_down only (tail), read by inkey only (head).
class key_ring {
  public:
    static constexpr std::uint16_t first_offset = 30;
    static constexpr std::uint16_t end_offset = 62;

    bool push(std::uint8_t character, std::uint8_t scan);   // false: ring full, key dropped
    bool pop(std::uint8_t& character, std::uint8_t& scan);  // false: empty
    bool empty() const;
    void clear();  // start-up and tests only

  private:
    static std::uint16_t advance(std::uint16_t offset) {
        return offset + 2 == end_offset ? first_offset : static_cast<std::uint16_t>(offset + 2);
    }
    std::uint8_t bytes_[end_offset]{};
    std::atomic<std::uint16_t> head_{first_offset};
    std::atomic<std::uint16_t> tail_{first_offset};
};
key_ring& keyboard_ring();
void reset_keyboard();  // ring, held keys (start-up and tests)

// Program-thread side.
console_string* inkey();

}  // namespace console
