/*
 * Turns a picture into a list of marked cells and caches one such mask per path. getVision() loads
 * a mask on first use and hands out a plain pointer into the cache. The cells stay in picture
 * coordinates; the centre is subtracted only when they are placed on the grid, as drawAround()
 * does.
 */
#include "world/VisionMask.h"

#include "Image.h"
#include "Log.h"
#include "render/GEDrawingPrimitives.h"

bool VisionMask::loadFromImage(const std::string& path) {
    GK::Image* image = new GK::Image();
    if (!image->initWithImageFile(path.c_str())) {
        image->release();
        GK_LOG_ERROR("vision mask does not load: " + path, "game.world");
        return false;
    }
    const int width = image->getWidth();
    const int height = image->getHeight();
    if (width > kMaxSide || height > kMaxSide) {
        image->release();
        GK_LOG_ERROR("vision mask larger than 127 x 127: " + path, "game.world");
        return false;
    }
    // Nothing is stored before both checks pass, so a failed load leaves the earlier mask as it
    // was.
    m_width = width;
    m_height = height;
    m_centreX = static_cast<int8_t>(width / 2);
    m_centreY = static_cast<int8_t>(height / 2);
    m_points.clear();
    // Decoded pictures always carry 4 bytes a pixel.
    const unsigned char* pixels = image->getData();
    for (int x = 0; x < width; ++x) {
        for (int j = 0; j < height; ++j) {
            // Picture rows run top down: at height 8, row 0 becomes y 7.
            if (pixels[(j * width + x) * 4] == 0) {
                m_points.push_back({static_cast<int8_t>(x), static_cast<int8_t>(height - 1 - j)});
            }
        }
    }
    image->release();
    return true;
}

std::vector<int>& VisionMask::resultsToFill() {
    // A count of 1 means only this mask holds the list; clearing a shared one would empty it under
    // its reader.
    if (m_results.use_count() != 1) {
        m_results = std::make_shared<std::vector<int>>();
    }
    m_results->clear();
    return *m_results;
}

VisionMgr* VisionMgr::getInstance() {
    static VisionMgr manager;
    return &manager;
}

VisionMask* VisionMgr::getVision(const std::string& path) {
    if (path.empty()) {
        return nullptr;
    }
    auto found = m_masks.find(path);
    if (found != m_masks.end()) {
        return found->second.get();
    }
    auto mask = std::make_unique<VisionMask>();
    if (!mask->loadFromImage(path)) {
        return nullptr;
    }
    // Taken before the move, which leaves the local pointer null.
    VisionMask* result = mask.get();
    m_masks.emplace(path, std::move(mask));
    return result;
}

void VisionMgr::clear() {
    // Destroys the masks, so pointers from getVision() must not be used afterwards.
    m_masks.clear();
}

void VisionMask::drawAround(int column, int row, float cellWidth, float cellHeight, const ge::geColor4F& colour) const {
    for (const Point& point : m_points) {
        // With width 5 the centre is 2, so point 0 lands two columns left of the given one.
        const float x = float(column + point.x - m_centreX) * cellWidth;
        const float y = float(row + point.y - m_centreY) * cellHeight;
        ge::geDrawSolidRect(ge::GEPoint(x, y), ge::GEPoint(x + cellWidth, y + cellHeight), colour);
    }
}
