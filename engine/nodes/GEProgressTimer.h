#pragma once
// GEProgressTimer shows part of a sprite according to a percentage: a pie opening clockwise around a
// midpoint (radial) or a rectangle growing from a midpoint (bar). It builds a small vertex list from the
// sprite's quad and draws it with the sprite's texture and blend function; the sprite itself is not a
// child and is never drawn. The timer retains its sprite and owns its vertices. create() returns an
// autoreleased timer, null for a null sprite.

#include "base/GEGeometry.h"
#include "nodes/GENode.h"
#include "nodes/GEProtocols.h"
#include "render/GETypes.h"

#include <vector>

namespace ge {

class GESprite;

// A fixed underlying type: any int a description holds is a value of it, which setType can refuse.
enum GEProgressTimerType : int {
    // A pie around the midpoint, from the top, clockwise (counter-clockwise when reversed).
    kGEProgressTimerTypeRadial = 0,
    // A rectangle growing from the midpoint by the bar change rate.
    kGEProgressTimerTypeBar = 1,
};

class GEProgressTimer : public GENode, public GERGBAProtocol {
public:
    GERGBAProtocol* asRGBAProtocol() override { return this; }
    GEProgressTimer();
    ~GEProgressTimer() override;
    GEProgressTimer(const GEProgressTimer&) = delete;
    GEProgressTimer& operator=(const GEProgressTimer&) = delete;

    static GEProgressTimer* create(GESprite* sprite);
    // The older name of create.
    static GEProgressTimer* progressWithSprite(GESprite* sprite) { return create(sprite); }

    // Radial, 0 %, not reversed, midpoint and anchor (0.5, 0.5), bar change rate (1, 1). False (logged)
    // for a null sprite.
    bool initWithSprite(GESprite* sprite);

    float getPercentage() const { return m_percentage; }
    // Clamped to 0..100; a new value rebuilds the vertices.
    void setPercentage(float percentage);
    GESprite* getSprite() const { return m_sprite; }
    // Retains the new sprite, takes its content size and discards the vertices (rebuilt at the next
    // update). Null is refused.
    void setSprite(GESprite* sprite);
    GEProgressTimerType getType() const { return m_type; }
    // A new type discards the vertices; an unknown value is logged and ignored.
    void setType(GEProgressTimerType type);
    bool isReverseDirection() const { return m_reverseDirection; }
    // A new direction discards the vertices (a reversed bar has twice as many); the next update
    // rebuilds them.
    void setReverseProgress(bool reverse);

    // Colour and opacity are the sprite's; the vertices follow them.
    void setColor(const geColor3B& color) override;
    const geColor3B& getColor() const override;
    GLubyte getOpacity() const override;
    void setOpacity(GLubyte opacity) override;
    // The vertices take the sprite's colours as they stand, so the flag is always false.
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

    // In the unit square of the sprite: the pie's center, or the point a bar grows from. Clamped to
    // (0, 0)..(1, 1).
    virtual GEPoint getMidpoint() const { return m_midpoint; }
    virtual void setMidpoint(const GEPoint& midpoint);
    // For a bar, how much each axis follows the percentage: 1 grows with it, 0 stays full. Unclamped.
    virtual GEPoint getBarChangeRate() const { return m_barChangeRate; }
    virtual void setBarChangeRate(const GEPoint& rate) { m_barChangeRate = rate; }

    // Rebuilds the vertices from the percentage, type, direction, midpoint and rate. Nothing without a
    // sprite.
    void updateProgress();

    // The vertices drawn: a fan (radial), a strip of 4 or, reversed, two strips of 4 (bar). Positions
    // are in the timer's own space, which is the sprite's.
    const std::vector<geV2F_C4B_T2F>& getVertexData() const { return m_vertexData; }

    void setAnchorPoint(const GEPoint& anchorPoint) override { GENode::setAnchorPoint(anchorPoint); }
    void draw() override;

private:
    void updateRadial();
    void updateBar();
    // Every vertex takes the colour of the sprite's top-left vertex.
    void updateColor();
    // Texture coordinates and position of a point of the sprite's unit square.
    geTex2F textureCoordFromAlphaPoint(GEPoint alpha) const;
    geVertex2F vertexFromAlphaPoint(const GEPoint& alpha) const;
    geV2F_C4B_T2F vertexAt(const GEPoint& alpha) const;
    // The corners of the unit square in sweep order: clockwise from the top right, or counter-clockwise
    // from the top left when reversed.
    GEPoint boundaryTexCoord(int index) const;

    GEProgressTimerType m_type = kGEProgressTimerTypeRadial;
    float m_percentage = 0.0f;
    GESprite* m_sprite = nullptr;
    std::vector<geV2F_C4B_T2F> m_vertexData;
    GEPoint m_midpoint;
    GEPoint m_barChangeRate;
    bool m_reverseDirection = false;
};

} // namespace ge
