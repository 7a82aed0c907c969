/*
 * Finds NAL headers by scanning for 00 00 01 and 00 00 00 01; offset 0 can mean "none" because a
 * header lies at least 3 bytes in.
 */
#include "libplay/H264Nal.h"

std::size_t H264Nal::headerAfterStartCode(const std::uint8_t* d, std::size_t length, std::size_t at)
{
    // The strict bound keeps the returned offset readable: 00 00 00 01 67 gives 4, the first four
    // bytes alone give 0.
    if (at + 4 < length && d[at] == 0 && d[at + 1] == 0 && d[at + 2] == 0 && d[at + 3] == 1)
        return at + 4;
    if (at + 3 < length && d[at] == 0 && d[at + 1] == 0 && d[at + 2] == 1)
        return at + 3;
    return 0;
}

std::size_t H264Nal::firstHeader(const std::uint8_t* d, std::size_t length)
{
    if (const std::size_t header = headerAfterStartCode(d, length, 0))
        return header;
    return length > kHeaderWithoutStartCode ? kHeaderWithoutStartCode : 0;
}

std::size_t H264Nal::nextHeader(
    const std::uint8_t* d, std::size_t length, std::size_t from, std::size_t limit)
{
    if (limit > length)
        limit = length;
    for (std::size_t i = from; i + 3 < limit; ++i) {
        if (d[i] == 0 && d[i + 1] == 0 && (d[i + 2] == 1 || (d[i + 2] == 0 && d[i + 3] == 1)))
            return headerAfterStartCode(d, length, i);
    }
    return 0;
}
