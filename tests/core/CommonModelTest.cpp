/*
 * Checks the mapping from model numbers to platform families with a table that pairs the numbers
 * on either side of a boundary.
 */
#include "core/helpers/CommonModel.h"

#include <gtest/gtest.h>

#include <limits>

TEST(CommonModelTest, ModelNumbersMapToTheirPlatformFamily)
{
    // 7000 stands alone in family 1, between 6999 (family 2) and 7001 (family 4); negative numbers
    // share family 1 with 30000 and above.
    const struct {
        int model;
        int family;
    } cases[] = {
        { 0, 2 },
        { 3999, 2 },
        { 4000, 3 },
        { 5999, 3 },
        { 6000, 2 },
        { 6999, 2 },
        { 7000, 1 },
        { 7001, 4 },
        { 7999, 4 },
        { 8000, 2 },
        { 19999, 2 },
        { 20000, 3 },
        { 29999, 3 },
        { 30000, 1 },
        { std::numeric_limits<int>::max(), 1 },
        { -5, 1 },
        { std::numeric_limits<int>::min(), 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommonModel::getPlatform(c.model), c.family) << c.model;
}
