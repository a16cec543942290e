// A test that runs under the arithmetic mode, as the program does after its
// start-up, and leaves the unit in that state for the next test.
#pragma once

#include "solver/arithmetic_mode.h"

#include <gtest/gtest.h>

namespace roots::testing {

class ArithmeticModeTest : public ::testing::Test {
protected:
    void SetUp() override { FloatingPointSetup(); }
    void TearDown() override { FloatingPointSetup(); }
};

}  // namespace roots::testing
