#pragma once

namespace console {

// Num Lock and Caps Lock, watched on the housekeeping passes that build no frame: a lock that
// the host reports turned on goes to key_down, one turned off to key_up. The first call only
// takes the state as it is (start-up has entered the locks that were on).
void watch_lock_keys();
void reset_lock_watch();  // the next call only takes the state again

}  // namespace console
