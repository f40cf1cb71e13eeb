#include "console/render/frame_builder.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#include "console/render/font.hpp"
#include "console/runtime/host.hpp"

namespace console {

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

cell_position cursor_cell(const text_screen& page) {
    int row = page.cursor_row.load(std::memory_order_relaxed);
    int column = page.pending_wrap.load(std::memory_order_relaxed)
                     ? screen_width
                     : page.cursor_column.load(std::memory_order_relaxed);
    return {row, column};
}

void render_cell(pixel* frame, int row, int column, std::uint8_t character, std::uint8_t attribute,
                 bool blink_on, bool with_cursor, const text_screen& page, const palette& colours) {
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
        for (int x = 0; x < glyph_width; ++x)
            line[x] = paper ^ (difference & mask[y * glyph_width + x]);
    }
    if (with_cursor) {
        // Cursor line n is pixel row 10 + n of the cell: the lines 4 to 4 that the games keep
        // give the one-pixel underline on row 14.
        int first = std::clamp(10 + page.cursor_start_line, 0, glyph_height - 1);
        int last = std::clamp(10 + page.cursor_stop_line, 0, glyph_height - 1);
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

void render_full(pixel* frame, const text_screen& page, const palette& colours, bool blink_on) {
    cell_position cursor = cursor_cell(page);
    for (int row = 1; row <= screen_height; ++row)
        for (int column = 1; column <= screen_width; ++column)
            render_cell(frame, row, column, page.char_at(row, column), page.attr_at(row, column),
                        blink_on, cursor_drawn(page, blink_on, cursor, {row, column}), page,
                        colours);
}

frame_slot* frame_builder::claim_slot() {
    // A claim may lose a race with the window thread (a ready slot it just showed); look again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        frame_slot* chosen = nullptr;
        slot_state seen = slot_state::free;
        for (int i = 2; i >= 0 && !chosen; --i)
            if (exchange_->slots[i].state.load() == slot_state::free)
                chosen = &exchange_->slots[i];
        if (!chosen) {
            seen = slot_state::ready;
            for (auto& slot : exchange_->slots)
                if (slot.state.load() == slot_state::ready &&
                    (!chosen || slot.frame_number.load() < chosen->frame_number.load()))
                    chosen = &slot;
        }
        if (!chosen)
            return nullptr;
        if (chosen->move(seen, slot_state::being_written)) {
            chosen->frame_number.store(exchange_->next_frame_number.fetch_add(1));
            return chosen;
        }
    }
    return nullptr;
}

const frame_slot* frame_builder::newest_finished(const frame_slot* except) const {
    const frame_slot* newest = nullptr;
    for (const auto& slot : exchange_->slots) {
        slot_state s = slot.state.load();
        if (&slot == except || (s != slot_state::ready && s != slot_state::shown))
            continue;
        if (!newest || slot.frame_number.load() > newest->frame_number.load())
            newest = &slot;
    }
    return newest;
}

void frame_builder::invalidate() {
    valid_ = false;
    slot_holds_.fill(0);
}

// Gives the slot the pixels of the previous frame. Equal to copying the whole frame: the cells
// left out were not rendered since the frame that the slot already holds.
void frame_builder::copy_previous(frame_slot& slot, const frame_slot& previous) {
    std::size_t index = static_cast<std::size_t>(&slot - exchange_->slots.data());
    std::uint64_t held = slot_holds_[index];
    if (held == 0 || previous.frame_number.load() != last_built_) {
        std::memcpy(slot.pixels.data(), previous.pixels.data(), frame_pixels * sizeof(pixel));
        return;
    }
    for (int row = 0; row < screen_height; ++row) {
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
// after a print, as single bytes may) into the builder's copy, and lists the words that differ
// with what they held: a frame then looks only at the cells of those words.
std::size_t frame_builder::snapshot_cells(const text_screen& page) {
    static_assert(sizeof(std::atomic<std::uint8_t>) == 1);
    static_assert(std::atomic<std::uint8_t>::is_always_lock_free);
    const auto* words = reinterpret_cast<const std::uint64_t*>(page.cells.data());
    // A row a step, loads and one branch only: most frames change a few cells or none. A row
    // that differs is read again word by word; what that reading finds is what counts.
    constexpr std::size_t row_words = cell_words / screen_height;
    std::size_t changed = 0;
    for (std::size_t first = 0; first < cell_words; first += row_words) {
        std::uint64_t difference = 0;
#pragma GCC unroll 20
        for (std::size_t i = first; i < first + row_words; ++i)
            difference |= __atomic_load_n(&words[i], __ATOMIC_RELAXED) ^ cells_[i];
        if (difference == 0) [[likely]]
            continue;
        for (std::size_t i = first; i < first + row_words; ++i) {
            std::uint64_t word = __atomic_load_n(&words[i], __ATOMIC_RELAXED);
            if (word != cells_[i]) {
                changed_[changed++] = {static_cast<std::uint32_t>(i), cells_[i]};
                cells_[i] = word;
            }
        }
    }
    return changed;
}

namespace {

// The cells read as words keep their bytes in memory order from the low end.
static_assert(std::endian::native == std::endian::little);

std::uint8_t byte_of(std::uint64_t word, int byte) {
    return static_cast<std::uint8_t>(word >> (8 * byte));
}

bool on_screen(cell_position cell) {
    return cell.row >= 1 && cell.row <= screen_height && cell.column >= 1 &&
           cell.column <= screen_width;
}

}  // namespace

// Renders a cell from the snapshot, once a frame however many reasons it has.
void frame_builder::render(frame_slot& slot, cell_position here, const text_screen& page,
                           cell_position cursor, std::uint64_t number) {
    int cell = (here.row - 1) * screen_width + (here.column - 1);
    if (rendered_in_[cell] == number)
        return;
    std::uint64_t word = cells_[static_cast<std::size_t>(cell) / 4];
    int byte = cell % 4 * 2;
    render_cell(slot.pixels.data(), here.row, here.column, byte_of(word, byte),
                byte_of(word, byte + 1), blink_on_, cursor_drawn(page, blink_on_, cursor, here),
                page, colours_);
    rendered_in_[cell] = number;
    row_rendered_in_[here.row - 1] = number;
    ++cells_rendered_;
}

// Makes the slot ready for a frame: sized, and holding the previous frame's pixels unless the
// frame is full. Returns whether it is full (also when no previous frame was found).
bool frame_builder::prepare_slot(frame_slot& slot, bool full) {
    std::size_t slot_index = static_cast<std::size_t>(&slot - exchange_->slots.data());
    if (slot.pixels.size() < frame_pixels) {
        slot.pixels.resize(frame_pixels);
        slot_holds_[slot_index] = 0;
    }
    slot.width = frame_width;
    slot.height = frame_height;
    if (full)
        return true;
    if (const frame_slot* previous = newest_finished(&slot)) {
        copy_previous(slot, *previous);
        return false;
    }
    alert("Text Screen Update: Failed to locate previous frame's data for comparison");
    return true;
}

// Every cell for a full frame; on a blink flip the blinking cells and the cursor.
void frame_builder::render_all_or_blinking(frame_slot& slot, const text_screen& page, bool full,
                                           cell_position cursor, std::uint64_t number) {
    for (int row = 1; row <= screen_height; ++row)
        for (int column = 1; column <= screen_width; ++column) {
            int cell = (row - 1) * screen_width + (column - 1);
            std::uint8_t attribute = byte_of(cells_[cell / 4], cell % 4 * 2 + 1);
            cell_position here{row, column};
            if (full || (attribute & 0x80) || here == cursor)
                render(slot, here, page, cursor, number);
        }
}

// The cells of the changed words whose two bytes differ from what they held.
void frame_builder::render_changed_cells(frame_slot& slot, const text_screen& page,
                                         std::size_t changed_words, cell_position cursor,
                                         std::uint64_t number) {
    for (std::size_t k = 0; k < changed_words; ++k) {
        auto [index, before] = changed_[k];
        for (int i = 0; i < 4; ++i) {
            int shift = 16 * i;
            if ((cells_[index] >> shift & 0xFFFF) == (before >> shift & 0xFFFF))
                continue;
            int cell = static_cast<int>(index) * 4 + i;
            render(slot, {cell / screen_width + 1, cell % screen_width + 1}, page, cursor, number);
        }
    }
}

frame_builder::outcome frame_builder::build(const text_screen& page, const palette& colours,
                                            std::uint32_t blink_counter) {
    cells_rendered_ = 0;
    frame_slot* slot = claim_slot();
    if (!slot) {
        alert("Software frame buffer: Failed to find available frame");
        return outcome::no_slot;
    }

    // One snapshot of the page; the program thread may be printing meanwhile.
    std::size_t changed_words = snapshot_cells(page);
    bool blink_on = blink_phase(blink_counter);
    cell_position cursor = cursor_cell(page);

    bool full = !valid_;
    if (colours != colours_) {
        colours_ = colours;
        full = true;
    }
    bool blink_flipped = blink_on != blink_on_;
    bool cursor_moved = cursor != cursor_;
    std::uint64_t number = slot->frame_number.load();
    if (!full && changed_words == 0 && !blink_flipped && !cursor_moved) {
        slot->state.store(slot_state::free);
        exchange_->published.store(number);
        return outcome::unchanged;
    }

    full = prepare_slot(*slot, full);
    if (full)
        slot_holds_.fill(0);  // the other slots' frames no longer count as known
    blink_on_ = blink_on;
    cell_position old_cursor = cursor_;
    cursor_ = cursor;

    // The cells that need it: all of them for a full frame; on a blink flip the blinking cells
    // and the cursor; the cells whose bytes changed; the cursor's old and new cells.
    if (full || blink_flipped)
        render_all_or_blinking(*slot, page, full, cursor, number);
    render_changed_cells(*slot, page, changed_words, cursor, number);
    if (cursor_moved)
        for (cell_position here : {cursor, old_cursor})
            if (on_screen(here))
                render(*slot, here, page, cursor, number);

    slot_holds_[static_cast<std::size_t>(slot - exchange_->slots.data())] = number;
    last_built_ = number;
    valid_ = true;

    slot->state.store(slot_state::ready, std::memory_order_release);
    exchange_->published.store(number);
    return outcome::built;
}

frame_builder& program_frame_builder() {
    static frame_builder builder(frames());
    return builder;
}

void frame_pass() {
    frame_exchange& exchange = frames();
    if (exchange.auto_display.load())
        program_frame_builder().build(display_page(), active_palette(),
                                      exchange.blink_counter.load());
    exchange.blink_counter.fetch_add(1);
}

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
    if (!newest_ready || !newest_ready->move(slot_state::ready, slot_state::shown))
        return {shown, false};

    std::uint64_t newest_number = newest_ready->frame_number.load();
    for (auto& slot : exchange.slots) {
        if (&slot == newest_ready || slot.frame_number.load() >= newest_number)
            continue;
        if (!slot.move(slot_state::shown, slot_state::free))
            slot.move(slot_state::ready, slot_state::free);
    }
    return {newest_ready, true};
}

}  // namespace console
