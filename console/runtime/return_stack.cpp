#include "console/runtime/return_stack.hpp"

#include <exception>
#include <limits>
#include <new>

#include "console/runtime/flags.hpp"

namespace console {

gosub_return_stack::gosub_return_stack() : entries_(initial_room) {}

void gosub_return_stack::push(std::uint32_t return_point) {
    if (count_ >= entries_.size())
        return;  // only after a failed grow, whose critical error ends the process
    entries_[count_] = return_point;
    ++count_;
    if (count_ == entries_.size())
        grow();
}

std::uint32_t gosub_return_stack::pop() {
    if (count_ == 0)
        return 0;  // every return follows its call; never read below the stack
    --count_;
    return entries_[count_];
}

void gosub_return_stack::grow() {
    try {
        if (entries_.size() > std::numeric_limits<std::uint32_t>::max() / 2)
            throw std::bad_alloc();
        entries_.resize(entries_.size() * 2);
    } catch (const std::exception&) {
        raise_error(error::out_of_stack_space);
    }
}

gosub_return_stack& return_stack() {
    static gosub_return_stack instance;
    return instance;
}

}  // namespace console
