/*
 * Checks that CmToFeetInches, on the shared instance, rounds to the nearest whole inch and carries
 * twelve inches into a foot: 100 cm is 39.37 in, so 3 ft 3 in, and 30 cm rounds to 12 in, so 1 ft
 * 0 in.
 */
#include "core/CKytConversions.h"

#include <gtest/gtest.h>

TEST(CKytConversions, CmToFeetInches)
{
    struct Case { int32_t cm, feet, inches; };
    const Case cases[] = {
        {0, 0, 0},   {1, 0, 0},   {2, 0, 1},   {15, 0, 6},  {30, 1, 0},  // 11.8 in rounds to 12: carried
        {60, 2, 0},  {91, 3, 0},  {100, 3, 3}, {152, 5, 0}, {175, 5, 9}, {180, 5, 11},
        {183, 6, 0}, {250, 8, 2}, {254, 8, 4}, {1524, 50, 0},
    };
    for (const Case &c : cases) {
        // Both outputs start at -1, so a call that left either one unwritten fails.
        int32_t feet = -1;
        int32_t inches = -1;
        CKytConversions::Instance().CmToFeetInches(c.cm, feet, inches);
        EXPECT_EQ(feet, c.feet) << c.cm << " cm";
        EXPECT_EQ(inches, c.inches) << c.cm << " cm";
    }
    EXPECT_EQ(&CKytConversions::Instance(), &CKytConversions::Instance());
}
