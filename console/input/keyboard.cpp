#include "console/input/keyboard.hpp"

#include <array>
#include <bitset>
#include <mutex>

#include "console/runtime/flags.hpp"
#include "console/runtime/host.hpp"
#include "console/screen/text_screen.hpp"

namespace console {

// ---------------------------------------------------------------------------------------------
// The ring. One writer (key_down, which moves only the tail) and one reader (inkey, which moves
// only the head). The writer stores the slot before it publishes the tail; the reader reads the
// slot only after it has seen that tail, and publishes the head only after reading, so the
// writer never overwrites a slot that is still being read.

bool key_ring::push(std::uint8_t character, std::uint8_t scan) {
    const std::uint16_t tail = tail_.load(std::memory_order_relaxed);
    const std::uint16_t next = advance(tail);
    if (next == head_.load(std::memory_order_acquire))
        return false;
    bytes_[tail] = character;
    bytes_[tail + 1] = scan;
    tail_.store(next, std::memory_order_release);
    return true;
}

bool key_ring::pop(std::uint8_t& character, std::uint8_t& scan) {
    const std::uint16_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire))
        return false;
    character = bytes_[head];
    scan = bytes_[head + 1];
    head_.store(advance(head), std::memory_order_release);
    return true;
}

bool key_ring::empty() const {
    return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
}

void key_ring::clear() {
    head_.store(first_offset);
    tail_.store(first_offset);
}

key_ring& keyboard_ring() {
    static key_ring ring;
    return ring;
}

namespace {

// ---------------------------------------------------------------------------------------------
// The translation table.

struct entry {
    enum class kind : std::uint8_t { nothing, character, extended };
    kind what = kind::nothing;
    std::uint8_t value = 0;
};
constexpr entry none{};
constexpr entry ch(int c) {
    return {entry::kind::character, static_cast<std::uint8_t>(c)};
}
constexpr entry ext(int scan) {
    return {entry::kind::extended, static_cast<std::uint8_t>(scan)};
}

enum column { plain, shift, ctrl, alt };

struct row {
    std::uint8_t scan = 0;  // 0: no row, queued as (character, 0)
    std::array<entry, 4> columns{};
};

struct translation_table {
    std::array<row, 256> characters{};
    std::array<row, 256> extended{};  // by scan code
};

constexpr int digit_alt_scan(int scan) {
    return scan + 118;  // the digit keys 1..9, 0 (scans 2..11) give 120..129
}

constexpr translation_table build_table() {
    translation_table t{};

    // A key of the US layout: its scan code and its plain and shifted characters.
    struct key_def {
        std::uint8_t scan;
        char plain;
        char shifted;
    };
    constexpr key_def keys[] = {
        {2, '1', '!'},  {3, '2', '@'},   {4, '3', '#'},  {5, '4', '$'},  {6, '5', '%'},
        {7, '6', '^'},  {8, '7', '&'},   {9, '8', '*'},  {10, '9', '('}, {11, '0', ')'},
        {12, '-', '_'}, {13, '=', '+'},  {16, 'q', 'Q'}, {17, 'w', 'W'}, {18, 'e', 'E'},
        {19, 'r', 'R'}, {20, 't', 'T'},  {21, 'y', 'Y'}, {22, 'u', 'U'}, {23, 'i', 'I'},
        {24, 'o', 'O'}, {25, 'p', 'P'},  {26, '[', '{'}, {27, ']', '}'}, {30, 'a', 'A'},
        {31, 's', 'S'}, {32, 'd', 'D'},  {33, 'f', 'F'}, {34, 'g', 'G'}, {35, 'h', 'H'},
        {36, 'j', 'J'}, {37, 'k', 'K'},  {38, 'l', 'L'}, {39, ';', ':'}, {40, '\'', '"'},
        {41, '`', '~'}, {43, '\\', '|'}, {44, 'z', 'Z'}, {45, 'x', 'X'}, {46, 'c', 'C'},
        {47, 'v', 'V'}, {48, 'b', 'B'},  {49, 'n', 'N'}, {50, 'm', 'M'}, {51, ',', '<'},
        {52, '.', '>'}, {53, '/', '?'},
    };
    for (const key_def& k : keys) {
        entry control = none;
        if (k.plain >= 'a' && k.plain <= 'z')
            control = ch(k.plain - 'a' + 1);
        else if (k.plain == '[')
            control = ch(27);
        else if (k.plain == '\\')
            control = ch(28);
        else if (k.plain == ']')
            control = ch(29);
        else if (k.plain == '6')
            control = ch(30);
        else if (k.plain == '-')
            control = ch(31);
        else if (k.plain == '2')
            control = ext(3);

        entry alternate = ext(k.scan);
        if (k.scan >= 2 && k.scan <= 11)
            alternate = ext(digit_alt_scan(k.scan));
        else if (k.plain == '-')
            alternate = ext(130);
        else if (k.plain == '=')
            alternate = ext(131);

        for (char c : {k.plain, k.shifted})
            t.characters[static_cast<std::uint8_t>(c)] = {
                k.scan,
                {ch(static_cast<std::uint8_t>(c)), ch(static_cast<std::uint8_t>(c)), control,
                 alternate}};
    }
    t.characters[key::escape] = {1, {ch(27), ch(27), ch(27), none}};        // Esc
    t.characters[key::backspace] = {14, {ch(8), ch(8), ch(127), ext(14)}};  // Backspace
    t.characters[key::tab] = {15, {ch(9), ext(15), ext(148), none}};        // Tab
    t.characters[key::enter] = {28, {ch(13), ch(13), ch(10), none}};        // Enter
    t.characters[key::space] = {57, {ch(32), ch(32), ch(32), none}};        // Space

    // Extended keys: the scan queued with character 0 under plain, Shift, Ctrl and Alt.
    for (int n = 0; n < 10; ++n)
        t.extended[59 + n] = {static_cast<std::uint8_t>(59 + n),
                              {ext(59 + n), ext(84 + n), ext(94 + n), ext(104 + n)}};
    struct ext_def {
        std::uint8_t scan, shifted, control, alternate;
    };
    constexpr ext_def others[] = {
        {133, 133, 137, 139}, {134, 134, 138, 140}, {71, 71, 119, 151}, {72, 72, 141, 152},
        {73, 73, 132, 153},   {75, 75, 115, 155},   {77, 77, 116, 157}, {79, 79, 117, 159},
        {80, 80, 145, 160},   {81, 81, 118, 161},   {82, 82, 146, 162}, {83, 83, 147, 163},
    };
    for (const ext_def& e : others)
        t.extended[e.scan] = {e.scan,
                              {ext(e.scan), ext(e.shifted), ext(e.control), ext(e.alternate)}};
    return t;
}

constexpr translation_table key_translation_table = build_table();

// ---------------------------------------------------------------------------------------------
// Held keys. key_down and key_up run on the window thread, and for the lock keys on the
// housekeeping thread, so the set and the rest of key_down are taken under one lock; that also
// keeps the ring's tail with a single writer at a time.

class held_key_set {
  public:
    static constexpr std::size_t slots = 256 + 256 + 16;
    void add(int code) {
        if (auto i = index(code); i < slots)
            bits_.set(i);
    }
    void remove(int code) {
        if (auto i = index(code); i < slots)
            bits_.reset(i);
    }
    bool has(int code) const {
        auto i = index(code);
        return i < slots && bits_.test(i);
    }
    void clear() { bits_.reset(); }

  private:
    // Characters 0..255, then extended keys by scan code, then the keys of their own.
    static std::size_t index(int code) {
        if (code >= 0 && code < 256)
            return static_cast<std::size_t>(code);
        if (code >= 256 && code < 65536 && code % 256 == 0)
            return 256 + static_cast<std::size_t>(code / 256);
        if (code > 0x10000 && code < 0x10010)
            return 512 + static_cast<std::size_t>(code - 0x10000);
        return slots;
    }
    std::bitset<slots> bits_;
};

std::mutex keyboard_mutex;
held_key_set held_keys;

bool shift_held() {
    return held_keys.has(key::left_shift) || held_keys.has(key::right_shift);
}
bool ctrl_held() {
    return held_keys.has(key::left_ctrl) || held_keys.has(key::right_ctrl);
}
bool alt_held() {
    return held_keys.has(key::left_alt) || held_keys.has(key::right_alt);
}

bool is_modifier_or_lock(int code) {
    return code >= key::left_shift && code <= key::caps_lock;
}

void queue_from(const row& r, bool character_row, std::uint8_t character) {
    if (character_row && r.scan == 0) {
        keyboard_ring().push(character, 0);
        return;
    }
    const column c = alt_held() ? alt : ctrl_held() ? ctrl : shift_held() ? shift : plain;
    const entry e = r.columns[c];
    switch (e.what) {
        case entry::kind::nothing:
            break;
        case entry::kind::extended:
            keyboard_ring().push(0, e.value);
            break;
        case entry::kind::character:
            keyboard_ring().push(e.value, r.scan);
            break;
    }
}

}  // namespace

void key_down(int code) {
    std::unique_lock lock(keyboard_mutex);
    shared_flags& f = flags();
    held_keys.add(code);

    if (code == key::brk || (code == key::f(4) && alt_held())) {
        f.stop_requested.store(1);
        return;
    }
    if (code == key::pause || (code == key::num_lock && ctrl_held())) {
        f.pause_flag.fetch_or(1);
        f.event_flag.store(1);
        return;
    }
    // Shift, Ctrl, Alt and the locks are not keys of their own here: a pause is ended (and the
    // ending key swallowed) by the key pressed with them, so Shift+A or Ctrl+Break act as one.
    if (is_modifier_or_lock(code))
        return;
    if (f.pause_flag.load() & 1) {
        f.pause_flag.fetch_and(~1u);
        return;
    }
    if (code == key::enter && alt_held()) {
        lock.unlock();  // the window's step runs without the keyboard's lock
        current_host().full_screen_step();
        return;
    }
    if (code >= 0 && code < 256) {
        queue_from(key_translation_table.characters[code], true, static_cast<std::uint8_t>(code));
        return;
    }
    if (code >= 256 && code < 65536 && code % 256 == 0) {
        const row& r = key_translation_table.extended[code / 256];
        if (r.scan != 0)
            queue_from(r, false, 0);
    }
}

void key_up(int code) {
    std::lock_guard lock(keyboard_mutex);
    held_keys.remove(code);
}

void character_event(int character, bool down) {
    bool ctrl = false;
    bool shift = false;
    {
        std::lock_guard lock(keyboard_mutex);
        ctrl = ctrl_held();
        shift = shift_held();
    }
    int code = character;
    if (ctrl) {
        if (code == key::ctrl_enter_character)
            code = key::enter;
        else if (code >= 1 && code <= 26)
            code = (shift ? 'A' : 'a') + code - 1;
    }
    if (code == key::delete_character)
        code = key::del;
    if (down)
        key_down(code);
    else
        key_up(code);
}

void reset_keyboard() {
    std::lock_guard lock(keyboard_mutex);
    keyboard_ring().clear();
    held_keys.clear();
}

// ---------------------------------------------------------------------------------------------
// Program-thread side.

console_string* inkey() {
    if (pending_error() != 0)
        return string_literal("", 0);
    current_host().yield();
    std::uint8_t character = 0;
    std::uint8_t scan = 0;
    if (!keyboard_ring().pop(character, scan))
        return string_literal("", 0);
    if (character != 0 || scan == 0)
        return chr(character);
    return string_concat(chr(0), chr(scan));
}

}  // namespace console
