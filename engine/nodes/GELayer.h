#pragma once
// GELayer is a full-screen node that can take touches, accelerometer readings and keypad keys;
// GELayerColor fills its area with one colour and opacity. Every screen layer, dialog and battle
// button derives from them. create() returns an autoreleased layer; a parent retains it.

#include "nodes/GENode.h"
#include "nodes/GEProtocols.h"
#include "platform/GEAccelerometer.h"
#include "platform/GEKeypadDispatcher.h"
#include "platform/GETouchDelegate.h"
#include "render/GETypes.h"

namespace ge {

class GEEvent;
class GESet;
class GETouch;

// A layer is registered with the touch and keypad dispatchers and the accelerometer only while it
// is running: it registers in onEnter and leaves in onExit.
class GELayer : public GENode, public GETouchDelegate, public GEAccelerometerDelegate, public GEKeypadDelegate {
public:
    GELayer();
    ~GELayer() override;

    static GELayer* create();
    // Content size = the director's window size; touches and accelerometer off.
    bool init() override;

    // One-by-one touch callbacks; began claims every touch here.
    bool geTouchBegan(GETouch* touch, GEEvent* event) override;
    void geTouchMoved(GETouch* touch, GEEvent* event) override;
    void geTouchEnded(GETouch* touch, GEEvent* event) override;
    void geTouchCancelled(GETouch* touch, GEEvent* event) override;
    // All-at-once touch callbacks.
    void geTouchesBegan(GESet* touches, GEEvent* event) override;
    void geTouchesMoved(GESet* touches, GEEvent* event) override;
    void geTouchesEnded(GESet* touches, GEEvent* event) override;
    void geTouchesCancelled(GESet* touches, GEEvent* event) override;
    void didAccelerate(GEAcceleration* acceleration) override;
    void keyBackClicked() override;
    void keyMenuClicked() override;

    // Touch mode non-zero: a targeted, swallowing delegate at the layer's touch priority; mode 0: a
    // standard delegate at priority 0. Subclasses override it to choose their own priority.
    virtual void registerWithTouchDispatcher();

    // Registers with (or leaves) the dispatchers at once when the layer is running, else at the next
    // onEnter.
    bool isTouchEnabled() const { return m_touchEnabled; }
    void setTouchEnabled(bool enabled);
    bool isAccelerometerEnabled() const { return m_accelerometerEnabled; }
    void setAccelerometerEnabled(bool enabled);
    bool isKeypadEnabled() const { return m_keypadEnabled; }
    void setKeypadEnabled(bool enabled);

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    // Lower priorities are served first (menus use -128, modal dialogs -129).
    int getTouchPriority() const { return m_touchPriority; }
    void setTouchPriority(int priority) { m_touchPriority = priority; }
    // 0: all touches at once; anything else: one by one.
    int getTouchMode() const { return m_touchMode; }
    void setTouchMode(int mode) { m_touchMode = mode; }

protected:
    bool m_touchEnabled = false;
    bool m_accelerometerEnabled = false;
    bool m_keypadEnabled = false;
    int m_touchPriority = 0;
    int m_touchMode = 0;
};

// A layer filled with one colour and opacity, drawn with the "ShaderPositionColor" program.
class GELayerColor : public GELayer, public GERGBAProtocol, public GEBlendProtocol {
public:
    GERGBAProtocol* asRGBAProtocol() override { return this; }
    GELayerColor();
    ~GELayerColor() override;

    // Transparent black over the window.
    static GELayerColor* create();
    // `color` over the window, or over (width, height).
    static GELayerColor* create(const geColor4B& color);
    static GELayerColor* create(const geColor4B& color, float width, float height);

    bool init() override;
    virtual bool initWithColor(const geColor4B& color, float width, float height);
    virtual bool initWithColor(const geColor4B& color);

    GLubyte getOpacity() const override { return m_opacity; }
    void setOpacity(GLubyte opacity) override;
    const geColor3B& getColor() const override { return m_color; }
    void setColor(const geColor3B& color) override;
    const geBlendFunc& getBlendFunc() const override { return m_blendFunc; }
    void setBlendFunc(const geBlendFunc& blendFunc) override { m_blendFunc = blendFunc; }
    // The vertex colours carry the opacity in their alpha; the colour is never scaled.
    void setOpacityModifyRGB(bool) override {}
    bool isOpacityModifyRGB() const override { return false; }

    // Moves the far corners with the size.
    void setContentSize(const GESize& size) override;
    void draw() override;

    // The corners in triangle-strip order (0, 0), (w, 0), (0, h), (w, h): x, y pairs.
    const GLfloat* getSquareVertices() const { return m_squareVertices; }
    // The colour of each corner: r, g, b, a in 0..1.
    const GLfloat* getSquareColors() const { return m_squareColors; }

protected:
    virtual void updateColor();

    GLfloat m_squareVertices[8] = {0};
    GLfloat m_squareColors[16] = {0};
    GLubyte m_opacity = 0;
    geColor3B m_color = {0, 0, 0};
    geBlendFunc m_blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
};

} // namespace ge
