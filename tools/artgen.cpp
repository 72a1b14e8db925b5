// artgen: draws placeholder pictures and sprite sheets from CD sources, the same pixels on every run.
//   artgen <source> <output.png>     a "Picture" source: the picture
//   artgen <source> <output.plist> <output.png>
//                                    a "SpriteSheet" source: its property list (sprite-sheet format 2),
//                                    naming the texture beside it (the list's name with ".png"), and its
//                                    texture, from one drawing; either may be made alone
//   artgen --batch <list>            many sources (see support/ContentBatch.h)
// A picture, and each frame of a sheet, is drawn by its shape children in order (see content/README.md
// for the keys): Rect, Frame, Ellipse, Ring, Arc, Gradient, Checker, Grey, and Polygon and Line, which
// are given by their points instead. A shape covers the whole picture or frame unless it is given a
// place and size. A frame of a sheet may start from the picture of an earlier frame ("base"), or from
// it resized to the frame's size ("scaled"), so one drawing gives a picture's big and small forms.
#include "ObjectCD.h"
#include "support/Canvas.h"
#include "support/ToolSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tools::Canvas;
using tools::Color;
using tools::Point;
using tools::SourceReader;

constexpr int kMaxSide = 4096;
constexpr int kMaxFramesPerGroup = 1000;

// Reads "x,y" pairs from the text of `key`, separated by spaces, each number within the picture's
// reach, in eighths of a pixel. Reported when a pair is malformed or fewer than `minimum` are given.
std::vector<Point> readPoints(SourceReader& input, const char* key, size_t minimum) {
    std::string text;
    input.readText(key, &text, true);
    std::vector<Point> points;
    std::istringstream pairs(text);
    std::string pair;
    while (input.ok() && pairs >> pair) {
        int x = 0;
        int y = 0;
        char tail = 0;
        if (std::sscanf(pair.c_str(), "%d,%d%c", &x, &y, &tail) != 2 || x < -kMaxSide || x > kMaxSide ||
            y < -kMaxSide || y > kMaxSide) {
            input.error("\"" + std::string(key) + "\" holds \"" + pair + "\"; write points as x,y in pixels");
            break;
        }
        points.push_back(Point{8 * x, 8 * y});
    }
    if (input.ok() && points.size() < minimum) {
        input.error("\"" + std::string(key) + "\" needs at least " + std::to_string(minimum) + " points");
    }
    return points;
}

// The four corners of a straight stroke `thickness` pixels wide from `from` to `to` (its ends square).
std::vector<Point> strokeCorners(const Point& from, const Point& to, int thickness) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double length = std::hypot(dx, dy);
    if (length == 0.0) {
        return {};
    }
    // Half the width across the stroke, in eighths of a pixel.
    const long nx = std::lround(-dy / length * 4.0 * thickness);
    const long ny = std::lround(dx / length * 4.0 * thickness);
    return {Point{int(from.x + nx), int(from.y + ny)}, Point{int(to.x + nx), int(to.y + ny)},
            Point{int(to.x - nx), int(to.y - ny)}, Point{int(from.x - nx), int(from.y - ny)}};
}

// Draws one shape object on `canvas`. Frame `index` (0 for a picture) moves the shape by index times
// its "step_x"/"step_y", so the frames of an animation differ.
void drawShape(Canvas& canvas, const GK::ObjectCD& shape, int index, SourceReader& parentReader) {
    SourceReader input(shape);
    int x = 0;
    int y = 0;
    int w = canvas.width();
    int h = canvas.height();
    int stepX = 0;
    int stepY = 0;
    Color color{255, 255, 255, 255};
    input.readInt("x", &x, -kMaxSide, kMaxSide);
    input.readInt("y", &y, -kMaxSide, kMaxSide);
    input.readInt("width", &w, 0, kMaxSide);
    input.readInt("height", &h, 0, kMaxSide);
    input.readInt("step_x", &stepX, -kMaxSide, kMaxSide);
    input.readInt("step_y", &stepY, -kMaxSide, kMaxSide);
    x += stepX * index;
    y += stepY * index;

    if (shape.isType("Rect")) {
        input.readColor("color", &color, true);
        canvas.fillRect(x, y, w, h, color);
    } else if (shape.isType("Frame")) {
        int thickness = 1;
        input.readInt("thickness", &thickness, 1, kMaxSide);
        input.readColor("color", &color, true);
        canvas.frameRect(x, y, w, h, thickness, color);
    } else if (shape.isType("Ellipse")) {
        input.readColor("color", &color, true);
        canvas.fillEllipse(x, y, w, h, color);
    } else if (shape.isType("Ring")) {
        int thickness = 1;
        input.readInt("thickness", &thickness, 1, kMaxSide);
        input.readColor("color", &color, true);
        canvas.fillRing(x, y, w, h, thickness, color);
    } else if (shape.isType("Arc")) {
        int thickness = 1;
        int from = 0;
        int to = 360;
        input.readInt("thickness", &thickness, 1, kMaxSide);
        input.readInt("from", &from, -720, 720, true);
        input.readInt("to", &to, -720, 720, true);
        input.readColor("color", &color, true);
        if (input.ok() && (to <= from || to - from > 360)) {
            input.error("\"to\" must lie after \"from\" by 1 to 360 degrees");
        }
        canvas.fillArc(x, y, w, h, thickness, from, to, color);
    } else if (shape.isType("Polygon") || shape.isType("Line")) {
        const bool line = shape.isType("Line");
        int thickness = 1;
        std::vector<Point> points = readPoints(input, "points", line ? 2 : 3);
        input.readInt("thickness", &thickness, 1, kMaxSide);
        input.readColor("color", &color, true);
        // The points are taken from the shape's place ("x", "y" and the frame's step; 0, 0 by default).
        for (Point& p : points) {
            p.x += 8 * x;
            p.y += 8 * y;
        }
        if (input.ok() && line) {
            for (size_t i = 0; i + 1 < points.size(); ++i) {
                canvas.fillPolygon(strokeCorners(points[i], points[i + 1], thickness), color);
            }
        } else if (input.ok()) {
            canvas.fillPolygon(points, color);
        }
    } else if (shape.isType("Grey")) {
        canvas.greyRect(x, y, w, h);
    } else if (shape.isType("Gradient")) {
        Color to = color;
        std::string direction = "vertical";
        input.readColor("from", &color, true);
        input.readColor("to", &to, true);
        input.readText("direction", &direction);
        if (direction != "vertical" && direction != "horizontal") {
            input.error("\"direction\" must be \"vertical\" or \"horizontal\", not \"" + direction + "\"");
        }
        canvas.gradientRect(x, y, w, h, color, to, direction == "vertical");
    } else if (shape.isType("Checker")) {
        int cell = 8;
        Color second{0, 0, 0, 255};
        input.readInt("cell", &cell, 1, kMaxSide);
        input.readColor("color", &color, true);
        input.readColor("second_color", &second, true);
        canvas.checkerRect(x, y, w, h, cell, color, second);
    } else {
        input.error("unknown shape; use Rect, Frame, Ellipse, Ring, Arc, Gradient, Checker, Grey, Polygon or Line");
    }
    if (!input.ok()) {
        parentReader.error("a shape could not be drawn");
    }
}

void drawShapes(Canvas& canvas, const GK::ObjectCD& parent, int index, SourceReader& reader) {
    for (const auto& child : parent.children) {
        drawShape(canvas, *child, index, reader);
    }
}

// The frame name for `index` from a pattern holding one "%d" or "%0Nd" (N a digit); "" (reported)
// when a pattern is needed and missing or malformed.
std::string frameName(const std::string& pattern, int number, bool needsNumber, SourceReader& reader) {
    const size_t percent = pattern.find('%');
    if (percent == std::string::npos) {
        if (needsNumber) {
            reader.error("a \"name\" of several frames needs \"%d\" or \"%0Nd\" for the frame number");
            return "";
        }
        return pattern;
    }
    size_t cursor = percent + 1;
    int width = 0;
    if (cursor + 1 < pattern.size() && pattern[cursor] == '0' && pattern[cursor + 1] >= '1' &&
        pattern[cursor + 1] <= '9') {
        width = pattern[cursor + 1] - '0';
        cursor += 2;
    }
    if (cursor >= pattern.size() || pattern[cursor] != 'd' || pattern.find('%', cursor) != std::string::npos) {
        reader.error("\"name\" may hold one \"%d\" or \"%0Nd\" and no other \"%\": \"" + pattern + "\"");
        return "";
    }
    std::string digits = std::to_string(number);
    if (static_cast<int>(digits.size()) < width) {
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    }
    return pattern.substr(0, percent) + digits + pattern.substr(cursor + 1);
}

struct SheetFrame {
    std::string name;
    Canvas picture;
};

// Draws every frame of a "SpriteSheet" source, in source order.
bool drawSheetFrames(const GK::ObjectCD& sheet, std::vector<SheetFrame>& frames) {
    SourceReader reader(sheet);
    std::set<std::string> names;
    long long pixels = 0;
    for (const auto& child : sheet.children) {
        SourceReader group(*child);
        if (!child->isType("Frame")) {
            group.error("a sprite sheet holds \"Frame\" objects only");
            continue;
        }
        std::string pattern;
        std::string base;
        int count = 1;
        int first = 1;
        int width = 0;
        int height = 0;
        group.readText("name", &pattern, true);
        std::string scaled;
        group.readText("base", &base);
        group.readText("scaled", &scaled);
        group.readInt("count", &count, 1, kMaxFramesPerGroup);
        group.readInt("first", &first, 0, 1000000);
        group.readInt("width", &width, 1, kMaxSide, true);
        group.readInt("height", &height, 1, kMaxSide, true);
        // The frames must fit one texture: refused before anything is drawn, whatever the counts.
        pixels += static_cast<long long>(width) * height * count;
        if (group.ok() && pixels > static_cast<long long>(kMaxSide) * kMaxSide) {
            group.error("the frames cannot fit a texture of " + std::to_string(kMaxSide) + " x " +
                        std::to_string(kMaxSide) + " pixels");
        }
        // A frame drawn over an earlier one starts from a copy of its picture, which must be of its size,
        // or from that picture resized to its own size.
        Canvas start(width, height);
        if (group.ok() && !base.empty() && !scaled.empty()) {
            group.error("a frame starts from \"base\" or from \"scaled\", not from both");
        }
        const std::string& earlierName = scaled.empty() ? base : scaled;
        const char* const earlierKey = scaled.empty() ? "base" : "scaled";
        if (group.ok() && !earlierName.empty()) {
            const auto earlier = std::find_if(frames.begin(), frames.end(), [&earlierName](const SheetFrame& frame) {
                return frame.name == earlierName;
            });
            if (earlier == frames.end()) {
                group.error("\"" + std::string(earlierKey) + "\" names no earlier frame: \"" + earlierName + "\"");
            } else if (!scaled.empty()) {
                start = earlier->picture.scaledTo(width, height);
            } else if (earlier->picture.width() != width || earlier->picture.height() != height) {
                group.error("the frame \"" + base + "\" that \"base\" names is not of this frame's size");
            } else {
                start = earlier->picture;
            }
        }
        for (int i = 0; i < count && group.ok(); ++i) {
            SheetFrame frame{frameName(pattern, first + i, count > 1, group), start};
            if (!group.ok()) {
                break;
            }
            if (!names.insert(frame.name).second) {
                group.error("the frame name \"" + frame.name + "\" is used twice");
                break;
            }
            drawShapes(frame.picture, *child, i, group);
            frames.push_back(std::move(frame));
        }
        if (!group.ok()) {
            reader.error("a frame group could not be drawn");
        }
    }
    if (frames.empty() && reader.ok()) {
        reader.error("a sprite sheet needs at least one \"Frame\"");
    }
    return reader.ok();
}

struct SheetLayout {
    std::vector<tools::PackedRect> places;
    int width = 0;
    int height = 0;
};

bool layOutSheet(const GK::ObjectCD& sheet, const std::vector<SheetFrame>& frames, SheetLayout& layout) {
    SourceReader reader(sheet);
    int maxWidth = 1024;
    int spacing = 2;
    reader.readInt("max_width", &maxWidth, 1, kMaxSide);
    reader.readInt("spacing", &spacing, 0, 64);
    std::vector<std::pair<int, int>> sizes;
    for (const SheetFrame& frame : frames) {
        sizes.emplace_back(frame.picture.width(), frame.picture.height());
    }
    if (reader.ok() && !tools::packInRows(sizes, maxWidth, spacing, layout.places, &layout.width, &layout.height)) {
        reader.error("a frame is wider than \"max_width\"");
    }
    if (reader.ok() && layout.height > kMaxSide) {
        reader.error("the frames need a texture taller than " + std::to_string(kMaxSide) + " pixels");
    }
    return reader.ok();
}

std::string escapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string sheetPropertyList(const std::vector<SheetFrame>& frames, const SheetLayout& layout,
                              const std::string& textureName) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                      "    <key>frames</key>\n    <dict>\n";
    for (size_t i = 0; i < frames.size(); ++i) {
        const int w = frames[i].picture.width();
        const int h = frames[i].picture.height();
        const std::string size = "{" + std::to_string(w) + "," + std::to_string(h) + "}";
        xml += "        <key>" + escapeXml(frames[i].name) + "</key>\n        <dict>\n";
        xml += "            <key>frame</key><string>{{" + std::to_string(layout.places[i].x) + "," +
               std::to_string(layout.places[i].y) + "}," + size + "}</string>\n";
        xml += "            <key>offset</key><string>{0,0}</string>\n";
        xml += "            <key>rotated</key><false/>\n";
        xml += "            <key>sourceSize</key><string>" + size + "</string>\n";
        xml += "        </dict>\n";
    }
    xml += "    </dict>\n    <key>metadata</key>\n    <dict>\n";
    xml += "        <key>format</key><integer>2</integer>\n";
    xml += "        <key>size</key><string>{" + std::to_string(layout.width) + "," + std::to_string(layout.height) +
           "}</string>\n";
    xml += "        <key>textureFileName</key><string>" + escapeXml(textureName) + "</string>\n";
    xml += "    </dict>\n</dict>\n</plist>\n";
    return xml;
}

int makePicture(const GK::ObjectCD& input, const std::vector<std::string>& outputs) {
    SourceReader reader(input);
    int width = 0;
    int height = 0;
    reader.readInt("width", &width, 1, kMaxSide, true);
    reader.readInt("height", &height, 1, kMaxSide, true);
    if (!reader.ok()) {
        return 1;
    }
    Canvas canvas(width, height);
    drawShapes(canvas, input, 0, reader);
    return reader.ok() && canvas.writePNG(outputs[0]) ? 0 : 1;
}

// The property list (outputs[0]) and the texture (outputs[1]) of one drawing of the frames.
int makeSheet(const GK::ObjectCD& input, const std::vector<std::string>& outputs) {
    std::vector<SheetFrame> frames;
    SheetLayout layout;
    if (!drawSheetFrames(input, frames) || !layOutSheet(input, frames, layout)) {
        return 1;
    }
    const std::string& list = outputs[0];
    if (!list.empty() && !tools::writeFile(list, sheetPropertyList(frames, layout, tools::siblingPictureName(list)))) {
        return 1;
    }
    if (outputs[1].empty()) {
        return 0;
    }
    Canvas texture(layout.width, layout.height);
    for (size_t i = 0; i < frames.size(); ++i) {
        texture.copyFrom(frames[i].picture, layout.places[i].x, layout.places[i].y);
    }
    return texture.writePNG(outputs[1]) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    return tools::runGenerator("artgen", argc, argv,
                               {{"Picture", {".png"}, makePicture}, {"SpriteSheet", {".plist", ".png"}, makeSheet}});
}
