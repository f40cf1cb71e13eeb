#include "console/runtime/host.hpp"

#include <atomic>

#include "console/runtime/real_host.hpp"

namespace console {

namespace {

// Until start-up (or a test) installs its host: real sleeps, boxes on stderr, a plain exit.
real_host fallback;
std::atomic<host*> installed_host{&fallback};

}  // namespace

host& current_host() {
    return *installed_host.load(std::memory_order_acquire);
}

void set_host(host& h) {
    installed_host.store(&h, std::memory_order_release);
}

}  // namespace console
