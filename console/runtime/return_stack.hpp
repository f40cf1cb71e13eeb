#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace console {

// The return points of the game routine's sub-routine calls.
class gosub_return_stack {
  public:
    static constexpr std::size_t initial_room = 16384;

    gosub_return_stack();
    void push(std::uint32_t return_point);
    std::uint32_t pop();
    std::uint32_t count() const { return count_; }
    std::size_t room() const { return entries_.size(); }
    void grow();  // grow_return_stack

  private:
    std::vector<std::uint32_t> entries_;
    std::uint32_t count_ = 0;
};
gosub_return_stack& return_stack();

}  // namespace console
