#pragma once
// VisionMask: an area stencil of grid-cell offsets cut from a small mask picture (a pixel whose red is
// 0 marks a cell; y counts from the bottom), and VisionMgr, the process-wide cache of masks by picture
// path, which owns its masks. The ids a collecting grid query finds are handed over as a shared list,
// so a query made while a caller walks an earlier result leaves that result intact.

#include "render/GETypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class VisionMask {
public:
    struct Point {
        int8_t x;
        int8_t y;
    };
    // Offsets are signed bytes: a mask side may not exceed this.
    static constexpr int kMaxSide = 127;

    // Reads the PNG: false (logged) when it does not decode or a side exceeds kMaxSide.
    bool loadFromImage(const std::string& path);

    const std::vector<Point>& getPoints() const { return m_points; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getCentreX() const { return m_centreX; }
    int getCentreY() const { return m_centreY; }
    // The ids of the last collecting query; the list stays valid for its holder across later queries.
    std::shared_ptr<const std::vector<int>> getResults() const { return m_results; }
    // The list the next collecting query fills, emptied: the last results' own list when nobody holds
    // it any more (its memory is used again: units query their masks many times a second), a new one
    // while a holder still reads the last results. Valid until the next call.
    std::vector<int>& resultsToFill();
    // A debugging aid: fills one cell of the given size in `colour` for every cell of the mask placed
    // with its centre on the cell at (`column`, `row`).
    void drawAround(int column, int row, float cellWidth, float cellHeight, const ge::geColor4F& colour) const;

private:
    std::vector<Point> m_points;
    int m_width = 0;
    int m_height = 0;
    int8_t m_centreX = 0;
    int8_t m_centreY = 0;
    std::shared_ptr<std::vector<int>> m_results = std::make_shared<std::vector<int>>();
};

class VisionMgr {
public:
    static VisionMgr* getInstance();
    // The cached mask of the picture, loaded on first use; null for an empty path or a picture that
    // does not load (the next request tries again).
    VisionMask* getVision(const std::string& path);
    void clear();

private:
    std::map<std::string, std::unique_ptr<VisionMask>> m_masks;
};
