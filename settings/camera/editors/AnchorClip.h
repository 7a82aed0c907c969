#pragma once

// What an Anchor asks of the view it works in: to keep a rectangle it computed inside
// that view (view coordinates, origin at the bottom left). Main thread only.

#include <QRectF>

#include <cstdint>

class AnchorClip {
public:
    virtual ~AnchorClip() = default;
    // `operation` is the anchor's operation code (see Anchor).
    virtual QRectF clipRect(const QRectF& rect, std::uint64_t operation) const = 0;
};
