#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/render/palette.hpp"
#include "console/screen/text_screen.hpp"

namespace console {

inline constexpr int frame_width = screen_width * 8;     // 640
inline constexpr int frame_height = screen_height * 16;  // 400
inline constexpr std::size_t frame_pixels = std::size_t{frame_width} * frame_height;

// Pixels are 0xAARRGGBB words, so in memory each is the bytes blue, green, red, alpha.
using pixel = std::uint32_t;

enum class slot_state : std::uint8_t { free = 1, being_written = 2, ready = 3, shown = 4 };

// One of the three frames handed from the housekeeping thread to the window thread. The state
// changes only by compare-and-set from a state just seen. The builder writes the pixels only
// while it holds the slot as being_written; the window thread reads them only while shown.
struct frame_slot {
    std::atomic<slot_state> state{slot_state::free};
    std::atomic<std::uint64_t> frame_number{0};
    std::vector<pixel> pixels;  // kept from use to use
    int width = 0;
    int height = 0;
    std::size_t capacity() const { return pixels.size() * sizeof(pixel); }

    bool move(slot_state from, slot_state to) {
        return state.compare_exchange_strong(from, to, std::memory_order_acq_rel);
    }
};

// What the two threads share about frames; each value names its writer.
struct frame_exchange {
    std::array<frame_slot, 3> slots;
    std::atomic<std::uint64_t> next_frame_number{1};  // builder
    std::atomic<std::uint64_t> published{0};          // builder: the slot it finished last
    std::atomic<std::uint64_t> last_painted{0};       // window thread
    std::atomic<std::uint32_t> blink_counter{0};      // housekeeping thread, once a frame pass
    std::atomic<bool> auto_display{true};

    void reset();  // all slots free, counters as at start (start-up and tests)
};
frame_exchange& frames();

// The blink phase is on while bit 3 of the counter is set: 8 frame passes on, 8 off.
inline bool blink_phase(std::uint32_t blink_counter) {
    return (blink_counter & 8) != 0;
}

// Renders one cell into a 640-wide frame; the cursor underline is drawn when `with_cursor`.
void render_cell(pixel* frame, int row, int column, std::uint8_t character, std::uint8_t attribute,
                 bool blink_on, bool with_cursor, const text_screen& page, const palette& colours);

// The reference picture of a page: every cell rendered, cursor included.
void render_full(pixel* frame, const text_screen& page, const palette& colours, bool blink_on);

// The cursor cell of a page: (row, column), column 80 while pending_wrap.
struct cell_position {
    int row = 0;
    int column = 0;
    friend bool operator==(const cell_position&, const cell_position&) = default;
};
cell_position cursor_cell(const text_screen& page);

// Renders the page into a slot when something visible changed. Runs on the housekeeping thread
// only; keeps its own copy of what the last frame showed.
class frame_builder {
  public:
    explicit frame_builder(frame_exchange& exchange) : exchange_(&exchange) {}

    enum class outcome { built, unchanged, no_slot };
    outcome build(const text_screen& page, const palette& colours, std::uint32_t blink_counter);
    std::uint32_t cells_rendered() const { return cells_rendered_; }  // by the last build
    void invalidate();
    // As new: frame numbers start again, so what it knew of the old ones goes too.
    void reset() { *this = frame_builder(*exchange_); }

  private:
    frame_slot* claim_slot();
    const frame_slot* newest_finished(const frame_slot* except) const;
    void copy_previous(frame_slot& slot, const frame_slot& previous);
    std::size_t snapshot_cells(const text_screen& page);
    bool prepare_slot(frame_slot& slot, bool full);
    void render(frame_slot& slot, cell_position here, const text_screen& page, cell_position cursor,
                std::uint64_t number);
    void render_all_or_blinking(frame_slot& slot, const text_screen& page, bool full,
                                cell_position cursor, std::uint64_t number);
    void render_changed_cells(frame_slot& slot, const text_screen& page, std::size_t changed_words,
                              cell_position cursor, std::uint64_t number);

    frame_exchange* exchange_;
    // The cells as the last snapshot read them, in words of four cells, and the words that it
    // found changed with what they held before.
    static constexpr std::size_t cell_words = screen_cell_bytes / 8;
    std::array<std::uint64_t, cell_words> cells_{};
    struct changed_word {
        std::uint32_t index;
        std::uint64_t before;
    };
    std::array<changed_word, cell_words> changed_{};
    palette colours_{};
    bool blink_on_ = false;
    cell_position cursor_{};
    bool valid_ = false;
    std::uint32_t cells_rendered_ = 0;

    // The copy of the previous frame: a slot that holds an earlier frame needs only the cells
    // rendered since then. Each cell keeps the number of the frame that last rendered it, each
    // row the highest of those, and each slot the number of the frame it holds (0: unknown).
    std::array<std::uint64_t, screen_width * screen_height> rendered_in_{};
    std::array<std::uint64_t, screen_height> row_rendered_in_{};
    std::array<std::uint64_t, 3> slot_holds_{};
    std::uint64_t last_built_ = 0;
};

// The builder of the running program.
frame_builder& program_frame_builder();

// One frame pass of the housekeeping loop: build from page 0 while auto-display is on, then
// advance blink_counter.
void frame_pass();

// Window thread: make the newest finished frame the shown one (older shown and ready slots go
// back to free). `newly_shown` tells that a different slot became shown, so its pixels must be
// uploaded again. No slot when nothing has been finished yet.
struct shown_frame {
    frame_slot* slot = nullptr;
    bool newly_shown = false;
};
shown_frame show_newest(frame_exchange& exchange);

// True when a ready frame is newer than the shown one (or the first frame is ready).
bool newer_frame_ready(const frame_exchange& exchange);

}  // namespace console
