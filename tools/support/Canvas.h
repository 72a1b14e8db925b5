#pragma once
// Canvas: an RGBA picture in memory (straight alpha, top row first, y growing downwards) that the
// content tools draw their placeholder pictures, sprite sheets and glyph pages on, and write as PNG.
// Every operation clips to the picture, so no coordinate can write outside it.

#include "ToolSupport.h"

#include <string>
#include <vector>

namespace tools {

// A point of a shape in eighths of a pixel from the picture's top-left corner (8, 8 is the corner
// between its first four pixels), so that shapes worked out from slanted lines keep their place.
struct Point {
    int x = 0;
    int y = 0;
};

class Canvas {
public:
    // A fully transparent picture; sides below 1 give an empty picture that cannot be written.
    Canvas(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }
    Color pixel(int x, int y) const;

    // Blends `color` over one pixel ("source over"); `coverage` (0 to 255) scales its alpha.
    void blend(int x, int y, Color color, int coverage = 255);
    void fill(Color color);
    void fillRect(int x, int y, int w, int h, Color color);
    // A border `thickness` pixels wide along the inside of the rectangle.
    void frameRect(int x, int y, int w, int h, int thickness, Color color);
    // The ellipse inscribed in the rectangle; edge pixels are covered by the share of their 4 x 4
    // sample points that fall inside.
    void fillEllipse(int x, int y, int w, int h, Color color);
    // From `from` at the first row (vertical) or column to `to` at the last.
    void gradientRect(int x, int y, int w, int h, Color from, Color to, bool vertical);
    // Squares of `cell` pixels alternating between the two colours, `first` at the top-left.
    void checkerRect(int x, int y, int w, int h, int cell, Color first, Color second);
    // The band `thickness` pixels wide along the inside of the ellipse inscribed in the rectangle,
    // sampled as fillEllipse; what lies inside the band is left as it was.
    void fillRing(int x, int y, int w, int h, int thickness, Color color);
    // The part of that band between two directions from the ellipse's centre, in whole degrees
    // clockwise from straight up (90 is the right): from `from` clockwise to `to`, which lies after it
    // by at most 360. A band thicker than the radii gives a pie slice.
    void fillArc(int x, int y, int w, int h, int thickness, int from, int to, Color color);
    // The polygon through `points` (in order; the last joins the first), filled by the even-odd rule;
    // edge pixels are covered by the share of their 4 x 4 sample points inside.
    void fillPolygon(const std::vector<Point>& points, Color color);
    // The pixels of the rectangle turned to their grey (the mean of red, green and blue), their alpha kept.
    void greyRect(int x, int y, int w, int h);
    // Copies `source` unblended with its top-left corner at (x, y).
    void copyFrom(const Canvas& source, int x, int y);
    // This picture resized to `width` x `height`: each new pixel the mean of the part of the picture
    // it covers, weighted by the share of each old pixel and by its alpha (so clear pixels lend no
    // colour). Sides below 1 give an empty picture.
    Canvas scaledTo(int width, int height) const;

    // Writes the picture as a PNG file (through a temporary file renamed over `path`). False, reported,
    // for an empty picture or a failed write.
    bool writePNG(const std::string& path) const;

private:
    struct Sector;
    // The ring's band, or the part of it inside `sector` when one is given.
    void fillBand(int x, int y, int w, int h, int thickness, const Sector* sector, Color color);

    int m_width;
    int m_height;
    std::vector<unsigned char> m_pixels;
};

// Places rectangles of the given sizes in rows, left to right in order, `spacing` pixels apart and
// from the edges, starting a new row when the next one would pass `maxWidth`. Returns each one's
// top-left corner and, in `totalWidth`/`totalHeight`, the size of the picture that holds them all.
// False when one rectangle alone is wider than `maxWidth`.
struct PackedRect {
    int x = 0;
    int y = 0;
};
bool packInRows(const std::vector<std::pair<int, int>>& sizes, int maxWidth, int spacing,
                std::vector<PackedRect>& places, int* totalWidth, int* totalHeight);

} // namespace tools
