/*
 * Polls the host's lock state and compares it with the previous poll, so that only changes become
 * key events.
 */
#include "console/input/lock_watch.hpp"

#include <optional>

#include "console/input/keyboard.hpp"
#include "console/runtime/host.hpp"

namespace console {
namespace {

std::optional<lock_state> last_seen;  // housekeeping thread only

void follow(bool now, bool before, int code) {
    if (now == before)
        return;
    if (now)
        key_down(code);
    else
        key_up(code);
}

}  // namespace

void watch_lock_keys() {
    lock_state now = current_host().lock_keys();
    if (last_seen) {
        // Turning Num Lock on while Ctrl is held makes key_down set the pause flag.
        follow(now.num_lock, last_seen->num_lock, key::num_lock);
        follow(now.caps_lock, last_seen->caps_lock, key::caps_lock);
    }
    // Stored on the first call too, which sends no events.
    last_seen = now;
}

void reset_lock_watch() {
    last_seen.reset();
}

}  // namespace console
