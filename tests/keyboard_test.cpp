/*
 * Checks how key events become entries of a character and a scan code in the keyboard ring, and
 * how inkey hands them to a program. The fixture feeds key_down, key_up and character_event
 * directly and reads back either raw entries through drain or whole keys through read_key. Stop,
 * pause and full-screen keys are followed through the shared flags and the counters of
 * counting_host. Held modifiers, flags and ring outlive a single event, so tests reset them or
 * release their keys between steps. The last two tests run the ring and the key state from two
 * threads.
 */
#include "console/input/keyboard.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/runtime/flags.hpp"
#include "console/runtime/host.hpp"
#include "console/runtime/program.hpp"
#include "console/runtime/real_host.hpp"
#include "console/screen/text_screen.hpp"

namespace {

using namespace console;

// Counts the yields of inkey and the full-screen steps; nothing here sleeps, shows a box or ends.
class counting_host final : public host {
  public:
    int yields = 0;
    int full_screen_steps = 0;
    void sleep_ms(std::uint32_t) override {}
    void yield() override { ++yields; }
    box_answer message_box(std::string_view, std::string_view, box_buttons) override {
        return box_answer::yes;
    }
    lock_state lock_keys() override { return {}; }
    // Nothing tested here should end the process, so reaching this stops the test run instead of
    // letting it go on.
    [[noreturn]] void exit_process(int) override { std::abort(); }
    [[noreturn]] void park_program_thread() override { std::abort(); }
    void full_screen_step() override { ++full_screen_steps; }
};

using entry = std::pair<int, int>;  // character, scan code

// Each test gets its own host with counters at 0. The reset in TearDown drops modifiers and pauses
// that a test left behind, as several end with a key still held.
class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override {
        set_host(host_);
        reset_runtime();
    }
    void TearDown() override { reset_runtime(); }

    // Pops until the ring reports that it is empty, so the next check starts from nothing. It
    // reads the ring directly: no yield is counted, and a pending error does not matter.
    static std::vector<entry> drain() {
        std::vector<entry> entries;
        std::uint8_t character = 0;
        std::uint8_t scan = 0;
        while (keyboard_ring().pop(character, scan))
            entries.emplace_back(character, scan);
        return entries;
    }
    static void press(int code) {
        key_down(code);
        key_up(code);
    }
    // A character event as the window sends it, which is a different path from press: the
    // character is already shifted, so 'A' can be typed without holding Shift.
    static void type(char c) {
        character_event(static_cast<unsigned char>(c), true);
        character_event(static_cast<unsigned char>(c), false);
    }
    // Copies the bytes into a std::string with their length, so that a leading zero byte of an
    // extended key is kept.
    static std::string read_key() { return std::string(string_bytes(inkey())); }

    counting_host host_;
};

// A key event under held modifiers, and what reaches the ring.
struct translation_case {
    const char* name;
    std::vector<int> held;  // pressed before the event and kept down
    bool character;         // the event is a character from the window, else a key code
    int code;
    // Entries expected in the ring, in order; an empty list means the event must queue nothing.
    std::vector<entry> queued;
};

constexpr int shift = key::left_shift;
constexpr int ctrl = key::left_ctrl;
constexpr int alt = key::left_alt;

// A pair with character 0 is known by its scan code alone, such as {0, 30} for Alt+A. The same
// character can come from different keys, and Ctrl decides which: 13 gives scan 28 as Enter but 50
// as Ctrl+M, and 8 gives 14 as Backspace but 35 as Ctrl+H. Ctrl+Backspace and Ctrl+Tab are
// therefore given as key codes, not as characters.
const translation_case translation_cases[] = {
    // Plain and Shift columns: the character with its key's scan code.
    {"letter", {}, true, 'a', {{'a', 30}}},
    {"shifted letter", {shift}, true, 'A', {{'A', 30}}},
    {"right shift", {key::right_shift}, true, 'Z', {{'Z', 44}}},
    {"caps lock letter", {key::caps_lock}, true, 'A', {{'A', 30}}},
    {"digit", {}, true, '7', {{'7', 8}}},
    {"shifted digit", {shift}, true, '!', {{'!', 2}}},
    {"punctuation", {}, true, '/', {{'/', 53}}},
    {"quote", {shift}, true, '"', {{'"', 40}}},
    {"backslash", {}, true, '\\', {{'\\', 43}}},
    {"space", {}, true, ' ', {{' ', 57}}},
    {"enter", {}, true, 13, {{13, 28}}},
    {"backspace", {}, true, 8, {{8, 14}}},
    {"tab", {}, true, 9, {{9, 15}}},
    {"shift tab", {shift}, true, 9, {{0, 15}}},
    {"esc", {}, true, 27, {{27, 1}}},
    // Ctrl column: the window sends 1..26 for Ctrl letters; they become the letter first.
    {"ctrl a", {ctrl}, true, 1, {{1, 30}}},
    {"ctrl shift a", {ctrl, shift}, true, 1, {{1, 30}}},
    {"right ctrl z", {key::right_ctrl}, true, 26, {{26, 44}}},
    {"ctrl m is enter's scan", {ctrl}, true, 13, {{13, 50}}},
    {"ctrl left bracket", {ctrl}, true, '[', {{27, 26}}},
    {"ctrl backslash", {ctrl}, true, '\\', {{28, 43}}},
    {"ctrl right brace", {ctrl, shift}, true, '}', {{29, 27}}},
    {"ctrl 6", {ctrl}, true, '6', {{30, 7}}},
    {"ctrl minus", {ctrl}, true, '-', {{31, 12}}},
    {"ctrl 2", {ctrl}, true, '2', {{0, 3}}},
    {"ctrl 1 gives nothing", {ctrl}, true, '1', {}},
    {"ctrl semicolon gives nothing", {ctrl}, true, ';', {}},
    {"ctrl backspace", {ctrl}, false, 8, {{127, 14}}},
    {"ctrl h arrives as 8", {ctrl}, true, 8, {{8, 35}}},
    {"ctrl enter arrives as 10", {ctrl}, true, 10, {{10, 28}}},
    {"ctrl tab", {ctrl}, false, 9, {{0, 148}}},
    {"ctrl space", {ctrl}, true, ' ', {{32, 57}}},
    {"ctrl esc", {ctrl}, true, 27, {{27, 1}}},
    // Alt column, taken before Ctrl and Shift.
    {"alt a", {alt}, true, 'a', {{0, 30}}},
    {"alt ctrl a", {alt, ctrl}, true, 1, {{0, 30}}},
    {"right alt m", {key::right_alt}, true, 'm', {{0, 50}}},
    {"alt comma", {alt}, true, ',', {{0, 51}}},
    {"alt 1", {alt}, true, '1', {{0, 120}}},
    {"alt 0", {alt}, true, '0', {{0, 129}}},
    {"alt shifted 9", {alt, shift}, true, '(', {{0, 128}}},
    {"alt minus", {alt}, true, '-', {{0, 130}}},
    {"alt plus", {alt, shift}, true, '+', {{0, 131}}},
    {"alt backspace", {alt}, true, 8, {{0, 14}}},
    {"alt tab gives nothing", {alt}, true, 9, {}},
    {"alt esc gives nothing", {alt}, true, 27, {}},
    {"alt space gives nothing", {alt}, true, ' ', {}},
    // Characters without a row keep scan code 0 under any modifier; 127 is Delete.
    {"character 0", {}, true, 0, {{0, 0}}},
    {"character 5", {}, true, 5, {{5, 0}}},
    {"character 200", {alt}, true, 200, {{200, 0}}},
    {"character 127", {}, true, 127, {{0, 83}}},
    {"ctrl 127", {ctrl}, true, 127, {{0, 147}}},
    // Extended keys.
    {"f1", {}, false, key::f1, {{0, 59}}},
    {"shift f1", {shift}, false, key::f1, {{0, 84}}},
    {"ctrl f10", {ctrl}, false, key::f10, {{0, 103}}},
    {"alt f10", {alt}, false, key::f10, {{0, 113}}},
    {"shift f11", {shift}, false, key::f11, {{0, 133}}},
    {"ctrl f11", {ctrl}, false, key::f11, {{0, 137}}},
    {"alt f12", {alt}, false, key::f12, {{0, 140}}},
    {"home", {}, false, key::home, {{0, 71}}},
    {"alt home", {alt}, false, key::home, {{0, 151}}},
    {"up", {}, false, key::up, {{0, 72}}},
    {"ctrl up", {ctrl}, false, key::up, {{0, 141}}},
    {"ctrl page up", {ctrl}, false, key::page_up, {{0, 132}}},
    {"alt left", {alt}, false, key::left, {{0, 155}}},
    {"ctrl right", {ctrl}, false, key::right, {{0, 116}}},
    {"shift end", {shift}, false, key::end, {{0, 79}}},
    {"ctrl down", {ctrl}, false, key::down, {{0, 145}}},
    {"alt page down", {alt}, false, key::page_down, {{0, 161}}},
    {"ctrl insert", {ctrl}, false, key::insert, {{0, 146}}},
    {"alt delete", {alt}, false, key::del, {{0, 163}}},
    {"f4 without alt", {}, false, key::f(4), {{0, 62}}},
    {"unknown extended key", {}, false, key::extended(100), {}},
    // Modifiers and locks alone queue nothing.
    {"shift alone", {}, false, shift, {}},
    {"caps lock alone", {}, false, key::caps_lock, {}},
    {"num lock alone", {}, false, key::num_lock, {}},
};

TEST_F(Keyboard, KeyEventsQueueTheirTranslation) {
    for (const translation_case& c : translation_cases) {
        SCOPED_TRACE(c.name);
        // The cases never release their keys, so without this reset a Shift or Alt held in one row
        // would change the translation in the next.
        reset_keyboard();
        for (int held : c.held)
            key_down(held);
        if (c.character)
            character_event(c.code, true);
        else
            key_down(c.code);
        EXPECT_EQ(drain(), c.queued);
        // No row may ask for a stop; this matters for F4, which does so only together with Alt.
        EXPECT_EQ(flags().stop_requested.load(), 0u);
    }
}

TEST_F(Keyboard, EveryPrintableCharacterHasTheScanOfItsKey) {
    for (int c = 32; c < 127; ++c) {
        SCOPED_TRACE(c);
        type(static_cast<char>(c));
        const std::vector<entry> queued = drain();
        // Has to be an ASSERT, because the lines below index the first entry.
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued[0].first, c);
        EXPECT_NE(queued[0].second, 0);
    }
}

// Releasing Ctrl must leave Shift held, and each Alt key must be tracked by itself: after the left
// one is released the right one is still down, so 'q' arrives as {0, 16}.
TEST_F(Keyboard, ReleasedModifierNoLongerApplies) {
    key_down(ctrl);
    key_down(shift);
    key_up(ctrl);
    type('a');  // as the window sends it with Shift still down
    key_up(shift);
    type('a');
    EXPECT_EQ(drain(), (std::vector<entry>{{'a', 30}, {'a', 30}}));
    key_down(alt);
    key_down(key::right_alt);
    key_up(alt);
    type('q');
    EXPECT_EQ(drain(), (std::vector<entry>{{0, 16}}));
}

// The ring holds 15 keys and drops the newest when it is full, so 'p' is lost from the first
// sixteen. In the second round 'x' is dropped, reading 'a' frees one place, 'y' takes it and 'z'
// is dropped again, which leaves "b" to "o" followed by "y".
TEST_F(Keyboard, SixteenthWaitingKeyIsDropped) {
    const std::string keys = "abcdefghijklmnop";
    for (char c : keys)
        type(c);
    std::string waiting;
    for (const entry& e : drain())
        waiting += static_cast<char>(e.first);
    EXPECT_EQ(waiting, keys.substr(0, 15));

    // After one read there is room for one more, in order across the ring's end.
    for (char c : keys.substr(0, 15))
        type(c);
    type('x');
    EXPECT_EQ(read_key(), "a");
    type('y');
    type('z');
    waiting.clear();
    for (const entry& e : drain())
        waiting += static_cast<char>(e.first);
    EXPECT_EQ(waiting, "bcdefghijklmnoy");
}

TEST_F(Keyboard, KeyThatEndsAPauseIsSwallowed) {
    press(key::pause);
    // Only the lowest bit of pause_flag is compared, so the test says nothing about the others.
    EXPECT_EQ(flags().pause_flag.load() & 1, 1u);
    EXPECT_EQ(flags().event_flag.load(), 1u);
    press(key::pause);  // pressed again: still paused
    EXPECT_EQ(flags().pause_flag.load() & 1, 1u);
    type('x');
    EXPECT_EQ(flags().pause_flag.load() & 1, 0u);
    type('y');
    EXPECT_EQ(drain(), (std::vector<entry>{{'y', 21}}));
}

// What a pause does to the keys with a meaning of their own: the stop keys stop and leave the
// pause set, a second pause key keeps it, and Alt+Enter only ends it.
TEST_F(Keyboard, KeysWithAMeaningOfTheirOwnDuringAPause) {
    struct pause_case {
        const char* name;
        std::vector<int> chord;  // pressed in order, released in reverse order
        bool stop;
        bool still_paused;
    };
    const pause_case cases[] = {
        {"Alt+F4", {alt, key::f(4)}, true, true},
        {"Ctrl+Num Lock", {ctrl, key::num_lock}, false, true},
        {"Alt+Enter", {alt, 13}, false, false},
        {"an arrow", {key::up}, false, false},
    };
    for (const pause_case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stop cases leave the pause set, so the flags must be cleared before the next case
        // sets its own. Reverse release then keeps the modifier down around the whole press of the
        // second key.
        flags().reset();
        press(key::pause);
        for (int code : c.chord)
            key_down(code);
        for (auto it = c.chord.rbegin(); it != c.chord.rend(); ++it)
            key_up(*it);
        EXPECT_EQ(flags().stop_requested.load(), c.stop ? 1u : 0u);
        EXPECT_EQ(flags().pause_flag.load() & 1, c.still_paused ? 1u : 0u);
        // Alt+Enter outside a pause steps the full-screen cycle; here it is spent on ending the
        // pause and the count must stay 0.
        EXPECT_EQ(host_.full_screen_steps, 0);
        EXPECT_TRUE(drain().empty());
    }
}

TEST_F(Keyboard, CtrlNumLockPausesAndNumLockAloneDoesNot) {
    press(key::num_lock);
    EXPECT_EQ(flags().pause_flag.load(), 0u);
    key_down(ctrl);
    press(key::num_lock);
    EXPECT_EQ(flags().pause_flag.load() & 1, 1u);
    key_up(ctrl);
    // The arrow both ends the pause and is swallowed by it, which is why the ring is empty
    // afterwards.
    press(key::up);
    EXPECT_EQ(flags().pause_flag.load() & 1, 0u);
    EXPECT_TRUE(drain().empty());
}

// A modifier has to leave the pause alone, or a shifted key would lose its Shift to the pause and
// then be queued itself. The pause ends with the 'A' that follows, and that one key is lost.
TEST_F(Keyboard, ModifiersDoNotEndAPauseButTheirKeyDoes) {
    press(key::pause);
    key_down(shift);
    EXPECT_EQ(flags().pause_flag.load() & 1, 1u);
    type('A');  // ends the pause and is swallowed
    key_up(shift);
    EXPECT_EQ(flags().pause_flag.load() & 1, 0u);
    EXPECT_TRUE(drain().empty());

    press(key::pause);
    key_down(ctrl);
    press(key::brk);  // Ctrl+Break while paused stops without ending the pause
    EXPECT_EQ(flags().stop_requested.load(), 1u);
    EXPECT_EQ(flags().pause_flag.load() & 1, 1u);
    EXPECT_TRUE(drain().empty());
}

TEST_F(Keyboard, StopKeysNeverReachTheGame) {
    press(key::brk);
    EXPECT_EQ(flags().stop_requested.load(), 1u);
    // Cleared so that the second check can only be met by Alt+F4, here with the right Alt key.
    // Break alone has already shown that it needs no Ctrl.
    flags().stop_requested.store(0);
    key_down(key::right_alt);
    press(key::f(4));
    EXPECT_EQ(flags().stop_requested.load(), 1u);
    EXPECT_TRUE(drain().empty());
}

TEST_F(Keyboard, AltEnterStepsTheFullScreenCycleAndIsNotQueued) {
    key_down(alt);
    type(13);
    EXPECT_EQ(host_.full_screen_steps, 1);
    key_up(alt);
    type(13);
    EXPECT_EQ(host_.full_screen_steps, 1);
    EXPECT_EQ(drain(), (std::vector<entry>{{13, 28}}));

    real_host no_window;  // no full screen to step: still not queued
    set_host(no_window);
    key_down(alt);
    type(13);
    EXPECT_TRUE(drain().empty());
    // Puts the fixture's host back before no_window goes out of scope, so that TearDown does not
    // run with a host that no longer exists.
    set_host(host_);
}

TEST_F(Keyboard, InkeyReadsOneKeyAsOneOrTwoCharacters) {
    key_down(ctrl);
    type(1);
    key_up(ctrl);
    key_down(alt);
    type('a');
    key_up(alt);
    press(key::up);
    press(key::f1);
    type(0);
    EXPECT_EQ(read_key(), "\x01");
    // An entry with character 0 is read as two characters, the second being the scan code: 30 is
    // "\x1e", 72 is "H" and 59 is ";". The lengths are given because a string literal would
    // otherwise end at its first zero byte. Character 0 with scan code 0 has nothing to add and is
    // read as one zero byte.
    EXPECT_EQ(read_key(), std::string("\0\x1e", 2));
    EXPECT_EQ(read_key(), std::string("\0H", 2));
    EXPECT_EQ(read_key(), std::string("\0;", 2));
    EXPECT_EQ(read_key(), std::string(1, '\0'));
    EXPECT_EQ(read_key(), "");
    EXPECT_EQ(host_.yields, 6);  // one yield per poll, found a key or not
}

TEST_F(Keyboard, InkeyWhileAnErrorIsPendingLeavesTheRingAlone) {
    type('k');
    raise_error(9);
    // With an error pending, inkey returns an empty string without yielding or taking a key. The
    // 'k' must still be in the ring once the error is cleared.
    EXPECT_EQ(read_key(), "");
    EXPECT_EQ(host_.yields, 0);
    flags().pending_error.store(0);
    EXPECT_EQ(read_key(), "k");
}

TEST_F(Keyboard, KeysTypedBeforeAPollWaitForIt) {
    for (char c : std::string("12"))
        type(c);
    EXPECT_EQ(read_key(), "1");
    EXPECT_EQ(read_key(), "2");
    EXPECT_EQ(read_key(), "");
}

TEST(StringComparison, EqualAndDiffer) {
    struct comparison_case {
        std::string a, b;
        // The result uses -1 for true and 0 for false; strings_differ is expected to give the
        // opposite for every pair.
        std::int32_t equal;
    };
    const comparison_case cases[] = {
        {"p", "P", 0},
        {"", "", -1},
        {"p", "p", -1},
        {"p", "", 0},
        {"", "K", 0},
        {"ab", "a", 0},
        {std::string("\0H", 2), std::string("\0H", 2), -1},
        {std::string("\0H", 2), std::string("\0K", 2), 0},
        {"\xc8", "\xc8", -1},
    };
    for (const comparison_case& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        console_string* a = string_literal(c.a.data(), static_cast<std::uint32_t>(c.a.size()));
        console_string* b = string_literal(c.b.data(), static_cast<std::uint32_t>(c.b.size()));
        EXPECT_EQ(strings_equal(a, b), c.equal);
        EXPECT_EQ(strings_differ(a, b), c.equal == 0 ? -1 : 0);
        // Neither comparison releases its arguments.
        EXPECT_EQ(string_bytes(a), c.a);
        EXPECT_EQ(string_bytes(b), c.b);
    }
    free_temp_strings(0, 0);
}

// One writer (the window thread) and one reader (the program thread): every key that the ring
// took comes out once, in order. Meant to run under ThreadSanitizer as well.
TEST(KeyRingThreaded, OneWriterOneReaderKeepOrder) {
    key_ring ring;
    constexpr int keys = 20000;
    std::thread writer([&] {
        for (int i = 0; i < keys; ++i)
            while (!ring.push(static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8)))
                std::this_thread::yield();
    });
    int next = 0;
    while (next < keys) {
        std::uint8_t character = 0;
        std::uint8_t scan = 0;
        if (ring.pop(character, scan)) {
            ASSERT_EQ(character, static_cast<std::uint8_t>(next));
            ASSERT_EQ(scan, static_cast<std::uint8_t>(next >> 8));
            ++next;
        } else {
            std::this_thread::yield();
        }
    }
    writer.join();
    EXPECT_TRUE(ring.empty());
}

// The window thread's keys and the housekeeping thread's lock keys at once: held_keys stays
// consistent and no key is queued twice or lost beyond the ring's room.
TEST(KeyRingThreaded, LockKeysFromAnotherThread) {
    // This test has no fixture, so it clears the flags and the key state itself; a pause left set
    // would swallow the first letter.
    flags().reset();
    reset_keyboard();
    std::thread housekeeping([] {
        for (int i = 0; i < 2000; ++i) {
            key_down(key::caps_lock);
            key_up(key::caps_lock);
        }
    });
    std::string read;
    for (int i = 0; i < 2000; ++i) {
        character_event('a' + i % 26, true);
        character_event('a' + i % 26, false);
        std::uint8_t character = 0;
        std::uint8_t scan = 0;
        // Each letter is popped on the thread that queued it before the next one is typed, so the
        // ring never fills and all 2000 must come out. Caps Lock queues nothing, so any extra or
        // missing letter points to the two threads disturbing each other.
        if (keyboard_ring().pop(character, scan))
            read += static_cast<char>(character);
    }
    housekeeping.join();
    std::string expected;
    for (int i = 0; i < 2000; ++i)
        expected += static_cast<char>('a' + i % 26);
    EXPECT_EQ(read, expected);
    reset_keyboard();
}

}  // namespace
