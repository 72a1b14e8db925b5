#pragma once
// ScreenShot: the share screenshot, "DefaultScreenShot.png" in the writable folder. It renders the
// running scene offscreen, scales the picture to the size asked for and writes it as PNG, replacing
// an older file only once the new one is complete. No state; one static instance.

#include <string>

namespace ge {
class GENode;
class GERect;
} // namespace ge

class ScreenShot {
public:
    static constexpr const char* kFileName = "DefaultScreenShot.png";

    static ScreenShot* getInstance();

    // The writable folder followed by "DefaultScreenShot.png".
    std::string getScreenshotPath() const;
    // The running scene into the screenshot file at width x height pixels; false when no scene runs or
    // the picture cannot be made or written.
    bool captureRunningScene(int width, int height);
    // `node` drawn into a render texture of the rectangle's size (the window's for a side of 0), its
    // lower left corner at the rectangle's origin, then scaled to width x height (the render size for a
    // side of 0) and written as PNG to `path`. False (logged) for a null node or when a step fails;
    // the file at `path` is then left as it was.
    bool renderNodeToFile(ge::GENode* node, const std::string& path, const ge::GERect& rectangle, int width,
                          int height);
    // True when the screenshot file exists and opens for reading.
    bool exists() const;

private:
    ScreenShot() = default;
};
