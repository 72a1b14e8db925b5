/*
 * Draws a node tree into an offscreen texture, reads the pixels back, resizes them by averaging
 * and stores them as a PNG. captureRunningScene supplies the current scene and the default path to
 * renderNodeToFile, which does the work in a fixed order: render, read back, scale, force opaque,
 * write a temporary file, rename. A failing step logs and returns false before the destination is
 * touched.
 */
#include "online/ScreenShot.h"

#include "Log.h"
#include "StringUtils.h"
#include "base/GEFileUtils.h"
#include "base/GEGeometry.h"
#include "nodes/GEDirector.h"
#include "nodes/GERenderTexture.h"
#include "nodes/GEScene.h"
#include "nodes/GESprite.h"
#include "platform/GEImage.h"
#include "platform/GEPNGWriter.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Each output pixel is the mean of the source pixels its area covers (at least one), so a picture
// shrunk to 480 x 320 keeps thin lines and small text readable.
std::vector<unsigned char> scaleRGBA(const unsigned char* source, int sourceWidth, int sourceHeight, int width,
                                     int height) {
    std::vector<unsigned char> out(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int y = 0; y < height; ++y) {
        // Output row y covers source rows top up to, but not including, bottom: shrinking 640 rows
        // to 320, row 10 averages rows 20 and 21. The product is taken in 64 bits so that large
        // pictures cannot overflow an int.
        const int top = static_cast<int>(static_cast<long long>(y) * sourceHeight / height);
        // When enlarging, the computed end can equal the start: from 100 rows to 200, row 0 would
        // cover 0 to 0. The minimum of one row keeps the block from being empty and the division
        // below from dividing by zero.
        const int bottom = std::max(top + 1, static_cast<int>(static_cast<long long>(y + 1) * sourceHeight / height));
        for (int x = 0; x < width; ++x) {
            const int left = static_cast<int>(static_cast<long long>(x) * sourceWidth / width);
            const int right = std::max(left + 1, static_cast<int>(static_cast<long long>(x + 1) * sourceWidth / width));
            // One sum for each channel, in 32 bits: at 255 a pixel this holds for blocks of up to
            // about 16.8 million source pixels.
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = top; sy < bottom; ++sy) {
                const unsigned char* row = source + (static_cast<size_t>(sy) * sourceWidth + left) * 4;
                for (int sx = left; sx < right; ++sx, row += 4) {
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += row[c];
                    }
                }
            }
            const unsigned count = static_cast<unsigned>((bottom - top) * (right - left));
            unsigned char* pixel = &out[(static_cast<size_t>(y) * width + x) * 4];
            for (int c = 0; c < 4; ++c) {
                // Adding half the count rounds to the nearest value instead of down: a sum of 7
                // over 4 pixels gives (7 + 2) / 4 = 2, where plain division gives 1.
                pixel[c] = static_cast<unsigned char>((sum[c] + count / 2) / count);
            }
        }
    }
    return out;
}

// Lets unique_ptr give up the image through its reference count; the default deleter would call
// delete on a counted object.
struct ReleaseImage {
    void operator()(ge::GEImage* image) const { image->release(); }
};

} // namespace

ScreenShot* ScreenShot::getInstance() {
    static ScreenShot instance;
    return &instance;
}

std::string ScreenShot::getScreenshotPath() const {
    return ge::GEFileUtils::sharedFileUtils()->getWriteablePath() + kFileName;
}

bool ScreenShot::captureRunningScene(int width, int height) {
    ge::GEScene* running = ge::GEDirector::sharedDirector()->getRunningScene();
    if (running == nullptr) {
        GK_LOG_ERROR("No running scene to capture", "game.online");
        return false;
    }
    // The zero rectangle selects the window's full size for both sides.
    return renderNodeToFile(running, getScreenshotPath(), ge::GERect(0.0f, 0.0f, 0.0f, 0.0f), width, height);
}

bool ScreenShot::renderNodeToFile(ge::GENode* node, const std::string& path, const ge::GERect& rectangle, int width,
                                  int height) {
    if (node == nullptr) {
        GK_LOG_ERROR("No node to capture into " + path, "game.online");
        return false;
    }
    const ge::GESize& window = ge::GEDirector::sharedDirector()->getWinSize();
    // Each side falls back on its own: a 200 x 0 rectangle in a 480 x 320 window renders 200 x
    // 320. Fractions are cut off.
    const int renderWidth = static_cast<int>(rectangle.size.width != 0.0f ? rectangle.size.width : window.width);
    const int renderHeight = static_cast<int>(rectangle.size.height != 0.0f ? rectangle.size.height : window.height);
    ge::GERenderTexture* texture =
        ge::GERenderTexture::create(renderWidth, renderHeight, ge::kGETexture2DPixelFormat_RGBA8888);
    if (texture == nullptr) {
        GK_LOG_ERROR(GK::stringFormat("No %d x %d render texture for %s", renderWidth, renderHeight, path.c_str()),
                     "game.online");
        return false;
    }
    texture->getSprite()->setAnchorPoint(ge::GEPoint(0.0f, 0.0f));
    texture->getSprite()->setPosition(rectangle.origin);
    // Drawing between begin() and end() goes into the texture instead of the screen, so the two
    // must stay paired around the visit.
    texture->begin();
    node->visit();
    texture->end();
    std::unique_ptr<ge::GEImage, ReleaseImage> image(texture->newGEImage());
    if (!image || image->getData() == nullptr) {
        GK_LOG_ERROR("The capture for " + path + " cannot be read back", "game.online");
        return false;
    }
    // Zero or a negative side keeps the size of the image read back, so each side can be scaled
    // independently and the proportions are the caller's concern.
    const int outWidth = width > 0 ? width : image->getWidth();
    const int outHeight = height > 0 ? height : image->getHeight();
    std::vector<unsigned char> pixels =
        scaleRGBA(image->getData(), image->getWidth(), image->getHeight(), outWidth, outHeight);
    // Shared as the screen shows it: opaque, whatever alpha fading layers left in the texture.
    for (size_t alpha = 3; alpha < pixels.size(); alpha += 4) {
        pixels[alpha] = 255;
    }
    // Written beside the old file and renamed over it: a failed write leaves the old screenshot whole.
    const std::string temporary = path + ".tmp";
    if (!ge::geWritePNG(temporary, outWidth, outHeight, pixels.data(), false)) {
        GK_LOG_ERROR("The screenshot cannot be written to " + path, "game.online");
        return false;
    }
    // The temporary file lies in the same folder as the target, so this is a rename within one
    // file system and not a copy. If it fails, the temporary is removed.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        GK_LOG_ERROR("The screenshot cannot be moved to " + path, "game.online");
        return false;
    }
    return true;
}

bool ScreenShot::exists() const {
    const std::string path = getScreenshotPath();
    if (path.empty()) {
        return false;
    }
    // Opening for reading tests presence and permission together. The content is not examined, so
    // an empty file counts as existing.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    std::fclose(file);
    return true;
}
