// Long learning runs of the sixteen-stick game in training mode: which games the computer
// loses, and what its boxes hold once it has learned.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "console/testing/scripted_host.hpp"
#include "sticks16/sticks16.hpp"
#include "tests/sticks16_fixture.hpp"

namespace {

using console::testing::scripted_host;
using sticks16_test::game_script;
using sticks16_test::host_holder;

using boxes = std::vector<std::vector<float>>;  // per stick count 1..16: slots 1..3, pending

// Counts the training games as they end and notes the ones the computer lost.
class LongSticks16Training : public ::testing::Test, protected host_holder, public game_script {
  protected:
    LongSticks16Training() : game_script(host) {}

    // Runs until `last_game` training games have ended; the boxes are kept after `snapshot_game`.
    void train(int last_game, int snapshot_game) {
        host.every_poll([this, last_game, snapshot_game] {
            const auto& d = data();
            if (d.game_mode != 0)
                return;
            float score = d.computer_wins + d.player_wins;
            if (score == seen_score_)
                return;
            seen_score_ = score;
            ++games_;
            if (d.player_wins != seen_player_wins_)
                lost_games_.push_back(games_);
            seen_player_wins_ = d.player_wins;
            if (games_ == snapshot_game)
                snapshot_ = all_boxes();
            if (games_ == last_game)
                host.stop_run();
        });
        ASSERT_EQ(run(), scripted_host::ending::stopped);
    }
    boxes all_boxes() const {
        boxes all;
        for (int count = 1; count <= 16; ++count)
            all.push_back(box(count));
        return all;
    }

    // Scores of the training mode when counting starts (restored by 66).
    float seen_score_ = 0;
    float seen_player_wins_ = 0;
    int games_ = 0;
    std::vector<int> lost_games_;
    boxes snapshot_;
};

// The learned boxes: 4k+1 empty, elsewhere the one move that leaves 4k+1 sticks.
boxes learned_boxes(std::vector<float> box_15, std::vector<float> box_16) {
    boxes expected;
    for (int count = 1; count <= 14; ++count) {
        float move = static_cast<float>((count + 3) % 4);
        expected.push_back({move, 0, 0, 0});
    }
    expected.push_back(box_15);
    expected.push_back(box_16);
    return expected;
}

TEST_F(LongSticks16Training, ComputerFirstLosesThirtyFourOfThreeThousand) {
    train(3000, 643);
    EXPECT_EQ(lost_games_,
              (std::vector<int>{2,   3,   11,  12,  15,  19,  28,  30,  35,  44,  62,  64,
                                66,  70,  72,  79,  94,  105, 112, 114, 123, 159, 161, 163,
                                224, 227, 294, 319, 383, 416, 437, 540, 638, 643}));
    EXPECT_EQ(snapshot_, learned_boxes({1, 2, 3, 0}, {3, 0, 0, 0}));
}

// D during the first wait, 1 at the start prompt, 66 at the first move prompt: the opponent
// moves first in every training game from then on.
TEST_F(LongSticks16Training, OpponentFirstLosesSixtyThreeOfThreeThousand) {
    key_at_poll(4, 'D');
    host.type_line("1");
    host.type_line("66");
    train(3000, 3000);
    ASSERT_EQ(lost_games_.size(), 63u);
    EXPECT_EQ(lost_games_.back(), 2961);
    EXPECT_EQ(snapshot_, learned_boxes({2, 0, 0, 0}, {1, 2, 3, 0}));
}

}  // namespace
