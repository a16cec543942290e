#include "solver/roots.h"

#include "solver/arithmetic_mode.h"

#include <gtest/gtest.h>

namespace roots {
namespace {

TEST(SolveQuadratic, InitialTexts) {
    FloatingPointSetup();
    RootValues values;
    const RootsResult result = SolveQuadratic(values, "1", "10", "3", '.');
    EXPECT_TRUE(result.hasRoots);
    EXPECT_EQ(result.text, "Дискриминант равен 88\rx1= -0.3096\rx2= -9.69041575982343");
}

}  // namespace
}  // namespace roots
