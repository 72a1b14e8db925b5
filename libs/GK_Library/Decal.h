#pragma once
// Decals: pictures stamped for good into a background that is kept twice, as a decoded image and as a
// texture (the battlefield's blood marks). A DecalTarget owns its image and holds one reference to its
// texture; a Decal owns its picture and a work image of the same size. Both free what they hold when
// destroyed.

#include "Image.h"
#include "Texture.h"

namespace GK {

class DecalTarget {
public:
    DecalTarget() = default;
    virtual ~DecalTarget();
    DecalTarget(const DecalTarget&) = delete;
    DecalTarget& operator=(const DecalTarget&) = delete;

    // Decodes the picture file at `path` into the image and uploads it as the texture, replacing what
    // the target held before. False (logged) when the picture cannot be decoded or uploaded.
    bool load(const char* path);

    Texture* getTexture() const { return m_texture; }
    Image* getImage() const { return m_image; }

private:
    Texture* m_texture = nullptr;
    Image* m_image = nullptr;
};

class Decal {
public:
    // The stamp's blend mode mixes in only decal pixels of at least this alpha.
    static constexpr int kStampThreshold = 150;

    Decal() = default;
    virtual ~Decal();
    Decal(const Decal&) = delete;
    Decal& operator=(const Decal&) = delete;

    // Decodes the picture file at `path` as the decal and, a second time, as the work image, which is
    // then filled with opaque black. False (logged) when the picture cannot be decoded.
    bool load(const char* path);

    // Stamps the decal into the target with its top-left corner at (x, y) (pixels from the target's
    // top-left corner): the part of the decal that lies inside the target is put onto the target's
    // pixels by `mode` (kBlitModeBlend mixes pixels of alpha kStampThreshold or more by their alpha; any
    // other mode copies the decal), written back into the image and uploaded into the texture in one
    // sub-image upload. A decal entirely outside the target changes nothing. False (logged) when the
    // decal or the target is not loaded or their layouts do not fit.
    bool stamp(DecalTarget* target, int x, int y, int mode);

    Image* getImage() const { return m_image; }
    Image* getWorkImage() const { return m_work; }

private:
    Image* m_image = nullptr;
    Image* m_work = nullptr;
};

} // namespace GK
