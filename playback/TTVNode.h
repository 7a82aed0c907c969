#pragma once

// One recorded range of a time-line row (TimeTableView): its begin and end as
// fractions of the day (0.0 = 00:00:00, 1.0 = 24:00:00) and its colour type
// (0 blue, 1 green, 2 red; any other value blue). A plain value.

struct _TTV_NODE {
    double begin = 0;
    double end = 0;
    int type = 0;
};
