#include "Canvas.h"

#include "platform/GEPNGWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tools {

Canvas::Canvas(int width, int height)
    : m_width(width > 0 && height > 0 ? width : 0), m_height(width > 0 && height > 0 ? height : 0),
      m_pixels(static_cast<size_t>(m_width) * static_cast<size_t>(m_height) * 4, 0) {}

Color Canvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return Color{0, 0, 0, 0};
    }
    const unsigned char* p = &m_pixels[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + x) * 4];
    return Color{p[0], p[1], p[2], p[3]};
}

void Canvas::blend(int x, int y, Color color, int coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || coverage <= 0) {
        return;
    }
    unsigned char* p = &m_pixels[(static_cast<size_t>(y) * static_cast<size_t>(m_width) + x) * 4];
    // Integer arithmetic throughout, so every machine computes the same bytes.
    const int sourceAlpha = color.a * std::min(coverage, 255) / 255;
    const int destinationAlpha = p[3];
    const int outAlpha = sourceAlpha + destinationAlpha * (255 - sourceAlpha) / 255;
    if (outAlpha == 0) {
        p[0] = p[1] = p[2] = p[3] = 0;
        return;
    }
    const int source[3] = {color.r, color.g, color.b};
    for (int c = 0; c < 3; ++c) {
        const int mixed = source[c] * sourceAlpha + p[c] * destinationAlpha * (255 - sourceAlpha) / 255;
        // The two roundings down can leave the quotient a little above 255 (a bright channel over
        // itself): it is held at 255 instead of wrapping round to black.
        p[c] = static_cast<unsigned char>(std::min(255, (mixed + outAlpha / 2) / outAlpha));
    }
    p[3] = static_cast<unsigned char>(outAlpha);
}

void Canvas::fill(Color color) {
    fillRect(0, 0, m_width, m_height, color);
}

void Canvas::fillRect(int x, int y, int w, int h, Color color) {
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + w, m_width);
    const int bottom = std::min(y + h, m_height);
    for (int row = top; row < bottom; ++row) {
        for (int column = left; column < right; ++column) {
            blend(column, row, color);
        }
    }
}

void Canvas::frameRect(int x, int y, int w, int h, int thickness, Color color) {
    thickness = std::min(thickness, std::min(w, h) / 2 + 1);
    if (thickness <= 0) {
        return;
    }
    fillRect(x, y, w, thickness, color);
    fillRect(x, y + h - thickness, w, thickness, color);
    fillRect(x, y + thickness, thickness, h - 2 * thickness, color);
    fillRect(x + w - thickness, y + thickness, thickness, h - 2 * thickness, color);
}

void Canvas::fillEllipse(int x, int y, int w, int h, Color color) {
    // A ring whose band is wider than the ellipse's radii has no inner ellipse left.
    fillRing(x, y, w, h, std::max(w, h), color);
}

void Canvas::gradientRect(int x, int y, int w, int h, Color from, Color to, bool vertical) {
    const int steps = std::max((vertical ? h : w) - 1, 1);
    for (int row = std::max(y, 0); row < std::min(y + h, m_height); ++row) {
        for (int column = std::max(x, 0); column < std::min(x + w, m_width); ++column) {
            const int t = vertical ? row - y : column - x;
            auto mix = [&](int a, int b) {
                return static_cast<uint8_t>((a * (steps - t) + b * t + steps / 2) / steps);
            };
            blend(column, row, Color{mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), mix(from.a, to.a)});
        }
    }
}

void Canvas::checkerRect(int x, int y, int w, int h, int cell, Color first, Color second) {
    if (cell <= 0) {
        return;
    }
    for (int row = std::max(y, 0); row < std::min(y + h, m_height); ++row) {
        for (int column = std::max(x, 0); column < std::min(x + w, m_width); ++column) {
            const bool odd = (((row - y) / cell) + ((column - x) / cell)) % 2 != 0;
            blend(column, row, odd ? second : first);
        }
    }
}

void Canvas::fillRing(int x, int y, int w, int h, int thickness, Color color) {
    fillBand(x, y, w, h, thickness, nullptr, color);
}

// A part of the turn around a centre: the directions from `start` clockwise to `end`. Directions are
// vectors of length 2^16 on the screen (y down), rounded to whole numbers so the tests are exact.
struct Canvas::Sector {
    struct Direction {
        long long x;
        long long y;
    };
    Direction start;
    Direction end;
    bool full;
    bool wide; // more than half a turn

    Sector(int from, int to)
        : start(directionOf(from)), end(directionOf(to)), full(to - from >= 360), wide(to - from > 180) {}

    // `degrees` clockwise from straight up.
    static Direction directionOf(int degrees) {
        const double radians = degrees * 3.14159265358979323846 / 180.0;
        return Direction{std::lround(std::sin(radians) * 65536.0), -std::lround(std::cos(radians) * 65536.0)};
    }
    // Positive when (bx, by) lies clockwise of (ax, ay) on the screen, within half a turn.
    static long long clockwise(long long ax, long long ay, long long bx, long long by) { return ax * by - ay * bx; }

    bool contains(long long dx, long long dy) const {
        if (full) {
            return true;
        }
        if (!wide) {
            return clockwise(start.x, start.y, dx, dy) >= 0 && clockwise(dx, dy, end.x, end.y) >= 0;
        }
        // Outside only when strictly inside the narrow part the sweep leaves out (from `end` to `start`).
        return !(clockwise(end.x, end.y, dx, dy) > 0 && clockwise(dx, dy, start.x, start.y) > 0);
    }
};

void Canvas::fillArc(int x, int y, int w, int h, int thickness, int from, int to, Color color) {
    if (to <= from) {
        return;
    }
    const Sector sector(from, to);
    fillBand(x, y, w, h, thickness, &sector, color);
}

void Canvas::fillBand(int x, int y, int w, int h, int thickness, const Sector* sector, Color color) {
    if (w <= 0 || h <= 0 || thickness <= 0) {
        return;
    }
    // In eighths of a pixel, so the centre, the radii and the 4 x 4 sample points of a pixel (at the
    // centres of its quarter cells) are whole numbers. A sample at distance (dx, dy) from the centre
    // is inside an ellipse when (dx / rx)^2 + (dy / ry)^2 <= 1, tested without division; it is in the
    // band when it lies inside the outer ellipse and outside the inner one, whose radii are
    // `thickness` pixels shorter.
    const long long cx = 8LL * x + 4LL * w;
    const long long cy = 8LL * y + 4LL * h;
    const long long rx = 4LL * w;
    const long long ry = 4LL * h;
    const long long ix = rx - 8LL * thickness;
    const long long iy = ry - 8LL * thickness;
    for (int row = std::max(y, 0); row < std::min(y + h, m_height); ++row) {
        for (int column = std::max(x, 0); column < std::min(x + w, m_width); ++column) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const long long dx = 8LL * column + 2 * sx + 1 - cx;
                    const long long dy = 8LL * row + 2 * sy + 1 - cy;
                    const bool inOuter = dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry;
                    const bool inInner = ix > 0 && iy > 0 && dx * dx * iy * iy + dy * dy * ix * ix < ix * ix * iy * iy;
                    if (inOuter && !inInner && (sector == nullptr || sector->contains(dx, dy))) {
                        ++inside;
                    }
                }
            }
            blend(column, row, color, inside * 255 / 16);
        }
    }
}

void Canvas::fillPolygon(const std::vector<Point>& points, Color color) {
    if (points.size() < 3) {
        return;
    }
    int left = points[0].x;
    int right = points[0].x;
    int top = points[0].y;
    int bottom = points[0].y;
    for (const Point& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // Whole numbers in eighths of a pixel, so the crossing test needs no division.
    auto inside = [&points](long long px, long long py) {
        bool in = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const long long x1 = points[j].x;
            const long long y1 = points[j].y;
            const long long x2 = points[i].x;
            const long long y2 = points[i].y;
            if ((y1 > py) == (y2 > py)) {
                continue;
            }
            // px lies left of the edge's crossing at py: (px - x1) / (x2 - x1) < (py - y1) / (y2 - y1).
            const long long lhs = (px - x1) * (y2 - y1);
            const long long rhs = (py - y1) * (x2 - x1);
            if (y2 > y1 ? lhs < rhs : lhs > rhs) {
                in = !in;
            }
        }
        return in;
    };
    const int firstRow = std::max(top / 8 - 1, 0);
    const int lastRow = std::min(bottom / 8 + 1, m_height);
    const int firstColumn = std::max(left / 8 - 1, 0);
    const int lastColumn = std::min(right / 8 + 1, m_width);
    for (int row = firstRow; row < lastRow; ++row) {
        for (int column = firstColumn; column < lastColumn; ++column) {
            int covered = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    covered += inside(8LL * column + 2 * sx + 1, 8LL * row + 2 * sy + 1) ? 1 : 0;
                }
            }
            blend(column, row, color, covered * 255 / 16);
        }
    }
}

void Canvas::greyRect(int x, int y, int w, int h) {
    for (int row = std::max(y, 0); row < std::min(y + h, m_height); ++row) {
        for (int column = std::max(x, 0); column < std::min(x + w, m_width); ++column) {
            unsigned char* p = &m_pixels[(static_cast<size_t>(row) * static_cast<size_t>(m_width) + column) * 4];
            const auto grey = static_cast<unsigned char>((p[0] + p[1] + p[2] + 1) / 3);
            p[0] = p[1] = p[2] = grey;
        }
    }
}

void Canvas::copyFrom(const Canvas& source, int x, int y) {
    for (int row = 0; row < source.height(); ++row) {
        for (int column = 0; column < source.width(); ++column) {
            const int tx = x + column;
            const int ty = y + row;
            if (tx < 0 || ty < 0 || tx >= m_width || ty >= m_height) {
                continue;
            }
            const Color c = source.pixel(column, row);
            unsigned char* p = &m_pixels[(static_cast<size_t>(ty) * static_cast<size_t>(m_width) + tx) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
}

Canvas Canvas::scaledTo(int width, int height) const {
    Canvas scaled(width, height);
    if (scaled.m_pixels.empty() || m_pixels.empty()) {
        return scaled;
    }
    // In a common unit, old pixel i covers [i * width, (i + 1) * width) across and new pixel j covers
    // [j * m_width, (j + 1) * m_width): the shares are whole numbers and every sum is exact.
    // The length an old pixel shares with a new one along one side; each spans its size in that unit
    // (an old pixel the new side's length, a new one the old side's).
    const auto share = [](int oldIndex, int oldSize, int newIndex, int newSize) {
        const long long low = std::max(1LL * oldIndex * oldSize, 1LL * newIndex * newSize);
        const long long high = std::min(1LL * (oldIndex + 1) * oldSize, 1LL * (newIndex + 1) * newSize);
        return std::max(high - low, 0LL);
    };
    const long long area = 1LL * m_width * m_height;
    for (int row = 0; row < height; ++row) {
        const int firstOldRow = static_cast<int>(1LL * row * m_height / height);
        const int lastOldRow = static_cast<int>(
            std::min((1LL * (row + 1) * m_height + height - 1) / height, static_cast<long long>(m_height)));
        for (int column = 0; column < width; ++column) {
            const int firstOldColumn = static_cast<int>(1LL * column * m_width / width);
            const int lastOldColumn = static_cast<int>(
                std::min((1LL * (column + 1) * m_width + width - 1) / width, static_cast<long long>(m_width)));
            long long alpha = 0;
            long long colour[3] = {0, 0, 0};
            for (int oldRow = firstOldRow; oldRow < lastOldRow; ++oldRow) {
                const long long down = share(oldRow, height, row, m_height);
                for (int oldColumn = firstOldColumn; oldColumn < lastOldColumn; ++oldColumn) {
                    const long long weight = down * share(oldColumn, width, column, m_width);
                    const unsigned char* p =
                        &m_pixels[(static_cast<size_t>(oldRow) * static_cast<size_t>(m_width) + oldColumn) * 4];
                    alpha += weight * p[3];
                    for (int c = 0; c < 3; ++c) {
                        colour[c] += weight * p[3] * p[c];
                    }
                }
            }
            unsigned char* out = &scaled.m_pixels[(static_cast<size_t>(row) * static_cast<size_t>(width) + column) * 4];
            if (alpha == 0) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                out[c] = static_cast<unsigned char>((colour[c] + alpha / 2) / alpha);
            }
            out[3] = static_cast<unsigned char>((alpha + area / 2) / area);
        }
    }
    return scaled;
}

bool Canvas::writePNG(const std::string& path) const {
    if (m_pixels.empty()) {
        std::fprintf(stderr, "cannot write %s: the picture is empty\n", path.c_str());
        return false;
    }
    return writeOutput(path, [this](const std::string& temporary) {
        return ge::geWritePNG(temporary, m_width, m_height, m_pixels.data(), false);
    });
}

bool packInRows(const std::vector<std::pair<int, int>>& sizes, int maxWidth, int spacing,
                std::vector<PackedRect>& places, int* totalWidth, int* totalHeight) {
    places.assign(sizes.size(), PackedRect{});
    int x = spacing;
    int y = spacing;
    int rowHeight = 0;
    int widest = 0;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const int w = sizes[i].first;
        const int h = sizes[i].second;
        if (w + 2 * spacing > maxWidth) {
            return false;
        }
        if (x + w + spacing > maxWidth) {
            x = spacing;
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        places[i] = PackedRect{x, y};
        x += w + spacing;
        rowHeight = std::max(rowHeight, h);
        widest = std::max(widest, x);
    }
    *totalWidth = std::max(widest, 1);
    *totalHeight = std::max(y + rowHeight + spacing, 1);
    return true;
}

} // namespace tools
