/*
 * Finds the family by scanning inclusive bands that follow one another without gap or overlap;
 * 7000 is a band of its own, so it gives 1 while 7001 gives 4.
 */
#include "core/helpers/CommonModel.h"

int CommonModel::getPlatform(int model)
{
    struct Band {
        int first;
        int last;
        int family;
    };
    static constexpr Band kBands[] = {
        { 0, 3999, 2 },
        { 4000, 5999, 3 },
        { 6000, 6999, 2 },
        { 7000, 7000, 1 },
        { 7001, 7999, 4 },
        { 8000, 19999, 2 },
        { 20000, 29999, 3 },
    };
    for (const Band& band : kBands) {
        if (model >= band.first && model <= band.last)
            return band.family;
    }
    return 1; // 30000 and above, and negative numbers
}
