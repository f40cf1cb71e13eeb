#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "console/numeric.hpp"
#include "fake_host.hpp"

using namespace console;

namespace {

class Numeric : public ::testing::Test {
  protected:
    console_test::fake_host host;
};

TEST_F(Numeric, RndGivesTheFirstTenValuesOfARun) {
    struct step {
        std::uint32_t state;
        float value;
    };
    const step table[] = {
        {11837123, 0.7055475f}, {8949370, 0.5334240f},  {9722709, 0.5795186f},
        {4858052, 0.2895625f},  {5065847, 0.3019480f},  {12997982, 0.7747401f},
        {235177, 0.01401764f},  {12762824, 0.7607236f}, {13664875, 0.8144900f},
        {11895682, 0.7090379f},
    };
    for (int call = 0; call < 10; ++call) {
        SCOPED_TRACE(call + 1);
        float value = rnd();
        EXPECT_EQ(rnd_state(), table[call].state);
        EXPECT_EQ(value, static_cast<float>(table[call].state) / 16777216.0f);
        EXPECT_FLOAT_EQ(value, table[call].value);
    }
}

}  // namespace
