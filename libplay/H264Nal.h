#pragma once

// Where the NAL units of an H.264 access unit (Annex B byte stream) begin, and their types: shared
// by the port's key-frame detection and the player's frame classifier. Every read stays within
// the length given.

#include <cstddef>
#include <cstdint>

class H264Nal {
public:
    enum Type { kSlice = 1, kIdr = 5, kSei = 6, kSps = 7, kPps = 8, kAccessUnitDelimiter = 9 };
    // Where the header of a unit's first NAL unit is taken to be when no start code precedes it:
    // behind the 4 bytes a start code would take.
    static constexpr std::size_t kHeaderWithoutStartCode = 4;

    static int type(std::uint8_t header) { return header & 0x1F; }

    // Offset of the NAL header behind a start code (4 or 3 bytes) at `at`; 0 when there is no start
    // code there or no header byte behind it.
    static std::size_t headerAfterStartCode(const std::uint8_t* data, std::size_t length, std::size_t at);
    // Offset of the first NAL header: behind the unit's leading start code, else
    // kHeaderWithoutStartCode; 0 when the unit is too short to hold that header.
    static std::size_t firstHeader(const std::uint8_t* data, std::size_t length);
    // Offset of the NAL header behind the first start code that begins after `from` and ends
    // before `limit` (at most `length`); 0 when there is none.
    static std::size_t nextHeader(
        const std::uint8_t* data, std::size_t length, std::size_t from, std::size_t limit);
};
