/*
 * Turns the text page into pixel frames and hands them to the window through slots whose atomic
 * state says who may use them. A build claims a slot, brings its pixels up to the previous frame,
 * renders the cells that differ and marks the slot ready; show_newest then makes the newest ready
 * slot the shown one and frees the older ones. Frame numbers order the slots. The builder also
 * notes the frame in which each cell was last rendered and the frame each slot holds, so that it
 * copies only what a slot lacks.
 */
#include "console/frame_builder.hpp"

#include <algorithm>
#include <cstring>

#include "console/font.hpp"
#include "console/host.hpp"

namespace console {

// Numbering starts at 1 because 0 stands for no frame. The states are overwritten whatever they
// were, so no build or show may be under way.
void frame_exchange::reset() {
    for (auto& slot : slots) {
        slot.state.store(slot_state::free);
        slot.frame_number.store(0);
    }
    next_frame_number.store(1);
    published.store(0);
    last_painted.store(0);
    blink_counter.store(0);
    auto_display.store(true);
}

frame_exchange& frames() {
    static frame_exchange exchange;
    return exchange;
}

namespace {

// The font as whole-pixel masks (all ones where lit), so that a glyph row is drawn with plain
// word operations. The font table is constant-initialised, so it is ready before this.
const std::array<pixel, 256 * glyph_bytes> glyph_masks = [] {
    std::array<pixel, 256 * glyph_bytes> masks{};
    for (std::size_t i = 0; i < masks.size(); ++i)
        masks[i] = console_font()[i] ? ~pixel{0} : 0;
    return masks;
}();

}  // namespace

// After a character in the last column the wrap is still pending, and the cursor is drawn on that
// column until it happens.
cell_position cursor_cell(const text_screen& page) {
    int row = page.cursor_row.load(std::memory_order_relaxed);
    int column = page.pending_wrap.load(std::memory_order_relaxed)
                     ? screen_width
                     : page.cursor_column.load(std::memory_order_relaxed);
    return {row, column};
}

// Row and column count from 1. The page supplies only the cursor's lines; the character and
// attribute come from the caller, so they can be taken from a snapshot.
void render_cell(pixel* frame, int row, int column, std::uint8_t character, std::uint8_t attribute,
                 bool blink_on, bool with_cursor, const text_screen& page, const palette& colours) {
    // The low four bits are the foreground, the next three the background and the top bit is
    // blink. Attribute 0x9E is colour 14 on colour 1, blinking: in the on phase the glyph is drawn
    // in colour 1 and disappears.
    int foreground = attribute & 15;
    int background = (attribute >> 4) & 7;
    int shown_foreground = (attribute & 0x80) && blink_on ? background : foreground;
    pixel ink = colours[shown_foreground];
    pixel paper = colours[background];

    pixel* top_left = frame + (row - 1) * glyph_height * frame_width + (column - 1) * glyph_width;
    const pixel* mask = glyph_masks.data() + character * glyph_bytes;
    pixel difference = ink ^ paper;
    for (int y = 0; y < glyph_height; ++y) {
        pixel* line = top_left + y * frame_width;
        // With a mask of all ones this gives paper ^ ink ^ paper, which is ink; with a mask of 0
        // it gives paper. No branch is needed per pixel.
        for (int x = 0; x < glyph_width; ++x)
            line[x] = paper ^ (difference & mask[y * glyph_width + x]);
    }
    if (with_cursor) {
        // Cursor line n is pixel row 10 + n of the cell: the lines 4 to 4 that the games keep
        // give the one-pixel underline on row 14.
        int first = std::clamp(10 + page.cursor_start_line, 0, glyph_height - 1);
        int last = std::clamp(10 + page.cursor_stop_line, 0, glyph_height - 1);
        // This takes foreground and not shown_foreground: the cursor is drawn in the same phase
        // that hides blinking text, and would vanish with it on a blinking cell.
        for (int y = first; y <= last; ++y)
            std::fill_n(top_left + y * frame_width, glyph_width, colours[foreground]);
    }
}

namespace {

bool cursor_drawn(const text_screen& page, bool blink_on, cell_position cursor,
                  cell_position here) {
    return blink_on && page.cursor_visible.load(std::memory_order_relaxed) && here == cursor;
}

void alert(const char* text) {
    current_host().message_box("Alert", text, box_buttons::ok);
}

}  // namespace

// Renders every cell straight from the page, using neither slots nor the builder's records.
void render_full(pixel* frame, const text_screen& page, const palette& colours, bool blink_on) {
    cell_position cursor = cursor_cell(page);
    for (int row = 1; row <= screen_height; ++row)
        for (int column = 1; column <= screen_width; ++column)
            render_cell(frame, row, column, page.char_at(row, column), page.attr_at(row, column),
                        blink_on, cursor_drawn(page, blink_on, cursor, {row, column}), page,
                        colours);
}

// Takes a free slot if there is one, otherwise the oldest ready one, whose frame is then dropped
// unseen. With frame 6 shown and 7 and 8 ready, it takes 7 and leaves 8 to copy from. A shown slot
// is not taken, since the window may be reading it. Returns null if no slot qualifies or every
// attempt loses its race.
frame_slot* frame_builder::claim_slot() {
    // A claim may lose a race with the window thread (a ready slot it just showed); look again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        frame_slot* chosen = nullptr;
        slot_state seen = slot_state::free;
        for (int i = 2; i >= 0 && !chosen; --i)
            if (exchange_.slots[i].state.load() == slot_state::free)
                chosen = &exchange_.slots[i];
        if (!chosen) {
            seen = slot_state::ready;
            for (auto& slot : exchange_.slots)
                if (slot.state.load() == slot_state::ready &&
                    (!chosen || slot.frame_number.load() < chosen->frame_number.load()))
                    chosen = &slot;
        }
        if (!chosen)
            return nullptr;
        if (chosen->move(seen, slot_state::being_written)) {
            // The number is drawn only once the slot is claimed, so a lost race uses up none.
            chosen->frame_number.store(exchange_.next_frame_number.fetch_add(1));
            return chosen;
        }
    }
    return nullptr;
}

// The newest frame with complete pixels, ready or shown, or null if there is none. A shown slot
// may serve because it is only read.
const frame_slot* frame_builder::newest_finished(const frame_slot* except) const {
    const frame_slot* newest = nullptr;
    for (const auto& slot : exchange_.slots) {
        slot_state s = slot.state.load();
        if (&slot == except || (s != slot_state::ready && s != slot_state::shown))
            continue;
        if (!newest || slot.frame_number.load() > newest->frame_number.load())
            newest = &slot;
    }
    return newest;
}

// Makes the next build render every cell, and marks the contents of each slot as unknown, which is
// what 0 means in slot_holds_.
void frame_builder::invalidate() {
    valid_ = false;
    slot_holds_.fill(0);
}

// Gives the slot the pixels of the previous frame. Equal to copying the whole frame: the cells
// left out were not rendered since the frame that the slot already holds.
void frame_builder::copy_previous(frame_slot& slot, const frame_slot& previous) {
    std::size_t index = static_cast<std::size_t>(&slot - exchange_.slots.data());
    std::uint64_t held = slot_holds_[index];
    // The per-cell records describe the last frame built. If the source is another frame, or the
    // slot's contents are unknown, only a full copy is right.
    if (held == 0 || previous.frame_number.load() != last_built_) {
        std::memcpy(slot.pixels.data(), previous.pixels.data(), frame_pixels * sizeof(pixel));
        return;
    }
    for (int row = 0; row < screen_height; ++row) {
        // If the slot holds frame 5 and the previous frame is 7, cells rendered in 6 or 7 are
        // copied, while one last rendered in 4 is already the same in both. The row's number is
        // that of its latest rendered cell, so an old one rules out the whole row.
        if (row_rendered_in_[row] <= held)
            continue;
        for (int column = 0; column < screen_width; ++column) {
            if (rendered_in_[row * screen_width + column] <= held)
                continue;
            std::size_t first = static_cast<std::size_t>(row) * glyph_height * frame_width +
                                static_cast<std::size_t>(column) * glyph_width;
            for (int y = 0; y < glyph_height; ++y, first += frame_width)
                std::memcpy(&slot.pixels[first], &previous.pixels[first],
                            glyph_width * sizeof(pixel));
        }
    }
}

// Reads the cells as relaxed atomic words of eight bytes (a word may mix bytes from before and
// after a print, as single bytes may) and compares them with the cells of the last frame as it
// goes. Returns the rows that differ, bit 0 for row 1: one pass instead of a byte loop and two
// comparisons.
std::uint32_t frame_builder::snapshot_cells(
    const text_screen& page, std::array<std::uint8_t, screen_cell_bytes>& cells) const {
    // Reading the cells as words relies on each atomic being exactly one plain byte.
    static_assert(sizeof(std::atomic<std::uint8_t>) == 1);
    static_assert(std::atomic<std::uint8_t>::is_always_lock_free);
    // With 80 columns this is 20 words; a row must fill whole words, or a word would straddle two
    // rows.
    constexpr int words_per_row = screen_width * 2 / 8;
    const auto* words = reinterpret_cast<const std::uint64_t*>(page.cells.data());
    std::uint32_t changed_rows = 0;
    for (int row = 0; row < screen_height; ++row) {
        std::uint64_t difference = 0;
        for (int i = row * words_per_row; i < (row + 1) * words_per_row; ++i) {
            std::uint64_t word = __atomic_load_n(&words[i], __ATOMIC_RELAXED);
            std::uint64_t before;
            std::memcpy(&before, &cells_[static_cast<std::size_t>(i) * 8], 8);
            // The exclusive or is 0 only for equal words, so after the row any bit left set means
            // that some cell differs.
            difference |= word ^ before;
            std::memcpy(&cells[static_cast<std::size_t>(i) * 8], &word, 8);
        }
        if (difference != 0)
            changed_rows |= std::uint32_t{1} << row;
    }
    return changed_rows;
}

// A cell needs rendering if its contents changed, if the blink phase flipped and it blinks or
// holds the cursor, or if the cursor moved on to it or away from it. The cell left behind must be
// drawn again to remove the cursor. The index is that of the character byte.
bool frame_builder::wants_render(int index, std::uint8_t character, std::uint8_t attribute,
                                 cell_position here, cell_position cursor,
                                 bool blink_flipped) const {
    if (cells_[index] != character || cells_[index + 1] != attribute)
        return true;
    if (blink_flipped && ((attribute & 0x80) || here == cursor))
        return true;
    return cursor != cursor_ && (here == cursor || here == cursor_);
}

// Builds the next frame in a claimed slot, or gives the slot back if nothing differs from the last
// frame. The snapshot, blink phase and cursor are compared with the fields kept from that frame,
// and those fields are updated only as the new frame is rendered.
frame_builder::outcome frame_builder::build(const text_screen& page, const palette& colours,
                                            std::uint32_t blink_counter) {
    cells_rendered_ = 0;
    frame_slot* slot = claim_slot();
    if (!slot) {
        alert("Software frame buffer: Failed to find available frame");
        return outcome::no_slot;
    }

    // One snapshot of the page; the program thread may be printing meanwhile.
    std::array<std::uint8_t, screen_cell_bytes> cells;
    // Rendering uses these values and cells_ keeps them, so a print that arrives during the build
    // shows up as a difference in the next one.
    std::uint32_t changed_rows = snapshot_cells(page, cells);
    bool blink_on = blink_phase(blink_counter);
    cell_position cursor = cursor_cell(page);

    bool full = !valid_;
    // Frames hold colours, not palette indices, so a new palette makes every pixel out of date.
    if (colours != colours_) {
        colours_ = colours;
        full = true;
    }
    bool changed = full || changed_rows != 0 || blink_on != blink_on_ || cursor != cursor_;
    if (!changed) {
        // The slot's pixels were not touched, so slot_holds_ still describes them, although the
        // slot's frame number has moved on. The number is published all the same, so published
        // advances on this pass too.
        std::uint64_t number = slot->frame_number.load();
        slot->state.store(slot_state::free);
        exchange_.published.store(number);
        return outcome::unchanged;
    }

    std::size_t slot_index = static_cast<std::size_t>(slot - exchange_.slots.data());
    // A slot gets its pixels when it is first built into; they hold no known frame yet, so the
    // record is cleared.
    if (slot->pixels.size() < frame_pixels) {
        slot->pixels.resize(frame_pixels);
        slot_holds_[slot_index] = 0;
    }
    slot->width = frame_width;
    slot->height = frame_height;
    if (!full) {
        // The copy must come before the rendering below, which writes this frame's number into the
        // records that copy_previous compares.
        if (const frame_slot* previous = newest_finished(slot)) {
            copy_previous(*slot, *previous);
        } else {
            alert("Text Screen Update: Failed to locate previous frame's data for comparison");
            full = true;
        }
    }

    std::uint64_t number = slot->frame_number.load();
    if (full)
        slot_holds_.fill(0);  // the other slots' frames no longer count as known
    bool blink_flipped = blink_on != blink_on_;
    bool cursor_moved = cursor != cursor_;
    for (int row = 1; row <= screen_height; ++row) {
        // A row whose cells are unchanged needs a look at each cell only for blink and cursor.
        bool row_unchanged = (changed_rows >> (row - 1) & 1) == 0;
        // When the cursor has moved, the row it left needs a look too, or the old cursor would
        // stay in the picture.
        bool cursor_row = row == cursor.row || (cursor_moved && row == cursor_.row);
        if (!full && row_unchanged && !blink_flipped && !cursor_row)
            continue;
        for (int column = 1; column <= screen_width; ++column) {
            int index = ((row - 1) * screen_width + (column - 1)) * 2;
            std::uint8_t character = cells[index], attribute = cells[index + 1];
            cell_position here{row, column};
            if (!full && !wants_render(index, character, attribute, here, cursor, blink_flipped))
                continue;
            render_cell(slot->pixels.data(), row, column, character, attribute, blink_on,
                        cursor_drawn(page, blink_on, cursor, here), page, colours_);
            // Cells skipped above already match the snapshot, so updating the rendered ones is
            // enough to keep cells_ equal to the frame.
            cells_[index] = character;
            cells_[index + 1] = attribute;
            rendered_in_[index / 2] = number;
            row_rendered_in_[row - 1] = number;
            ++cells_rendered_;
        }
    }
    slot_holds_[slot_index] = number;
    last_built_ = number;
    blink_on_ = blink_on;
    cursor_ = cursor;
    valid_ = true;

    // The release makes the finished pixels visible to a thread that loads the state with acquire,
    // as show_newest does. The number is published after it, so whoever reads the number finds the
    // frame already complete.
    slot->state.store(slot_state::ready, std::memory_order_release);
    exchange_.published.store(number);
    return outcome::built;
}

frame_builder& program_frame_builder() {
    static frame_builder builder(frames());
    return builder;
}

// The blink counter advances even while automatic display is off, so the blink phase keeps pace
// with the passes and not with the frames built.
void frame_pass() {
    frame_exchange& exchange = frames();
    if (exchange.auto_display.load())
        program_frame_builder().build(display_page(), active_palette(),
                                      exchange.blink_counter.load());
    exchange.blink_counter.fetch_add(1);
}

// Only looks and changes no state; show_newest may still find the frame gone if a build takes the
// slot in between.
bool newer_frame_ready(const frame_exchange& exchange) {
    std::uint64_t shown = 0, newest_ready = 0;
    for (const auto& slot : exchange.slots) {
        slot_state state = slot.state.load(std::memory_order_acquire);
        std::uint64_t number = slot.frame_number.load();
        if (state == slot_state::shown)
            shown = number;
        else if (state == slot_state::ready && number > newest_ready)
            newest_ready = number;
    }
    return newest_ready > shown;
}

// Returns the slot to show and whether it is a new one. With nothing newer it returns the slot
// already shown, which is null before the first frame.
shown_frame show_newest(frame_exchange& exchange) {
    frame_slot* shown = nullptr;
    for (auto& slot : exchange.slots)
        if (slot.state.load(std::memory_order_acquire) == slot_state::shown)
            shown = &slot;
    std::uint64_t shown_number = shown ? shown->frame_number.load() : 0;

    frame_slot* newest_ready = nullptr;
    for (auto& slot : exchange.slots) {
        if (slot.state.load(std::memory_order_acquire) != slot_state::ready)
            continue;
        std::uint64_t number = slot.frame_number.load();
        if (number > shown_number && (!newest_ready || number > newest_ready->frame_number.load()))
            newest_ready = &slot;
    }
    // The move fails if a build has just claimed this slot; the window then keeps the frame it
    // has.
    if (!newest_ready || !newest_ready->move(slot_state::ready, slot_state::shown))
        return {shown, false};

    std::uint64_t newest_number = newest_ready->frame_number.load();
    for (auto& slot : exchange.slots) {
        // A frame finished since the search has a higher number and is left for the next call. The
        // new slot is marked shown before the old one is freed, so a build always has a finished
        // frame to copy from.
        if (&slot == newest_ready || slot.frame_number.load() >= newest_number)
            continue;
        // A slot that is free or being written fits neither move and stays as it is.
        if (!slot.move(slot_state::shown, slot_state::free))
            slot.move(slot_state::ready, slot_state::free);
    }
    return {newest_ready, true};
}

}  // namespace console
