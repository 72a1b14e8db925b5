/*
 * Connects a window-sized node to touch, accelerometer and keypad input, and adds a variant that
 * fills its area with one colour. The enable flags record what a layer wants, while registration
 * with the director's dispatchers lasts just while the layer is running: onEnter registers what is
 * enabled, onExit withdraws it, and the setters do either at once on a running layer. The coloured
 * layer keeps four vertices and four colours in member arrays, rewritten when its size, colour or
 * opacity changes and read by draw.
 */
#include "nodes/GELayer.h"

#include "nodes/GEDirector.h"
#include "platform/GETouchDispatcher.h"
#include "render/GEGLProgram.h"
#include "render/GEGLStateCache.h"
#include "render/GEShaderCache.h"

namespace ge {

// ---------------------------------------------------------------------------------------------
// GELayer

GELayer::GELayer() {
    // The anchor is the centre, yet positioning is told to leave it out, so a full-window layer at
    // (0, 0) covers the window instead of being centred on its corner.
    setAnchorPoint(GEPoint(0.5f, 0.5f));
    ignoreAnchorPointForPosition(true);
}

GELayer::~GELayer() = default;

GELayer* GELayer::create() {
    GELayer* layer = new GELayer();
    return finishCreate(layer, layer->init());
}

bool GELayer::init() {
    // Virtual: for a GELayerColor this runs its override, which also writes the square's vertices.
    setContentSize(GEDirector::sharedDirector()->getWinSize());
    m_touchEnabled = false;
    m_accelerometerEnabled = false;
    return true;
}

// The one handler here with an answer to give; the others do nothing, so a subclass overrides just
// those it needs.
bool GELayer::geTouchBegan(GETouch*, GEEvent*) {
    return true;
}

void GELayer::geTouchMoved(GETouch*, GEEvent*) {}

void GELayer::geTouchEnded(GETouch*, GEEvent*) {}

void GELayer::geTouchCancelled(GETouch*, GEEvent*) {}

void GELayer::geTouchesBegan(GESet*, GEEvent*) {}

void GELayer::geTouchesMoved(GESet*, GEEvent*) {}

void GELayer::geTouchesEnded(GESet*, GEEvent*) {}

void GELayer::geTouchesCancelled(GESet*, GEEvent*) {}

void GELayer::didAccelerate(GEAcceleration*) {}

void GELayer::keyBackClicked() {}

void GELayer::keyMenuClicked() {}

void GELayer::registerWithTouchDispatcher() {
    GETouchDispatcher* dispatcher = GEDirector::sharedDirector()->getTouchDispatcher();
    // m_touchPriority counts in targeted mode alone; the standard registration passes 0. Mode and
    // priority are read at this moment, so changing them later has no effect on an existing
    // registration made here.
    if (m_touchMode != 0) {
        dispatcher->addTargetedDelegate(this, m_touchPriority, true);
    } else {
        dispatcher->addStandardDelegate(this, 0);
    }
}

void GELayer::setTouchEnabled(bool enabled) {
    // Without this test, enabling twice on a running layer would register it twice.
    if (m_touchEnabled == enabled) {
        return;
    }
    m_touchEnabled = enabled;
    // The flag is enough for a layer that is not running: onEnter reads it and registers then.
    if (!isRunning()) {
        return;
    }
    if (enabled) {
        registerWithTouchDispatcher();
    } else {
        GEDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    }
}

void GELayer::setAccelerometerEnabled(bool enabled) {
    if (m_accelerometerEnabled == enabled) {
        return;
    }
    m_accelerometerEnabled = enabled;
    if (isRunning()) {
        // The touch and keypad dispatchers add and remove this layer by name, whereas the
        // accelerometer is handed either this layer or null.
        GEDirector::sharedDirector()->getAccelerometer()->setDelegate(enabled ? this : nullptr);
    }
}

void GELayer::setKeypadEnabled(bool enabled) {
    if (m_keypadEnabled == enabled) {
        return;
    }
    m_keypadEnabled = enabled;
    if (!isRunning()) {
        return;
    }
    if (enabled) {
        GEDirector::sharedDirector()->getKeypadDispatcher()->addDelegate(this);
    } else {
        GEDirector::sharedDirector()->getKeypadDispatcher()->removeDelegate(this);
    }
}

void GELayer::onEnter() {
    // Done before the base call, so this layer is registered ahead of anything that registers
    // during GENode::onEnter.
    if (m_touchEnabled) {
        registerWithTouchDispatcher();
    }
    GENode::onEnter();
    if (m_accelerometerEnabled) {
        GEDirector::sharedDirector()->getAccelerometer()->setDelegate(this);
    }
    if (m_keypadEnabled) {
        GEDirector::sharedDirector()->getKeypadDispatcher()->addDelegate(this);
    }
}

void GELayer::onEnterTransitionDidFinish() {
    // Set a second time because a layer of the outgoing scene may exit after this one entered, and
    // its onExit hands the accelerometer null.
    if (m_accelerometerEnabled) {
        GEDirector::sharedDirector()->getAccelerometer()->setDelegate(this);
    }
    GENode::onEnterTransitionDidFinish();
}

// Withdraws what onEnter registered but leaves the flags set, so a layer that is entered again
// gets its input back.
void GELayer::onExit() {
    if (m_touchEnabled) {
        GEDirector::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    }
    if (m_accelerometerEnabled) {
        GEDirector::sharedDirector()->getAccelerometer()->setDelegate(nullptr);
    }
    if (m_keypadEnabled) {
        GEDirector::sharedDirector()->getKeypadDispatcher()->removeDelegate(this);
    }
    GENode::onExit();
}

// ---------------------------------------------------------------------------------------------
// GELayerColor

GELayerColor::GELayerColor() = default;

GELayerColor::~GELayerColor() = default;

GELayerColor* GELayerColor::create() {
    GELayerColor* layer = new GELayerColor();
    return finishCreate(layer, layer->init());
}

GELayerColor* GELayerColor::create(const geColor4B& color) {
    GELayerColor* layer = new GELayerColor();
    return finishCreate(layer, layer->initWithColor(color));
}

GELayerColor* GELayerColor::create(const geColor4B& color, float width, float height) {
    GELayerColor* layer = new GELayerColor();
    return finishCreate(layer, layer->initWithColor(color, width, height));
}

bool GELayerColor::init() {
    // Transparent black over the whole window: it shows nothing until both a colour and an opacity
    // suit it.
    return initWithColor(geColor4B{0, 0, 0, 0});
}

bool GELayerColor::initWithColor(const geColor4B& color) {
    const GESize& size = GEDirector::sharedDirector()->getWinSize();
    return initWithColor(color, size.width, size.height);
}

bool GELayerColor::initWithColor(const geColor4B& color, float width, float height) {
    if (!GELayer::init()) {
        return false;
    }
    // The vertex colours are not premultiplied.
    m_blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    m_color = {color.r, color.g, color.b};
    m_opacity = color.a;
    // setContentSize writes just elements 2, 5, 6 and 7. The other four, the coordinates on the
    // left and bottom edges, get their zeros here, so this has to precede the call below.
    for (GLfloat& v : m_squareVertices) {
        v = 0.0f;
    }
    updateColor();
    setContentSize(GESize(width, height));
    setShaderProgram(GEShaderCache::sharedShaderCache()->programForKey(kGEShader_PositionColor));
    return true;
}

void GELayerColor::setOpacity(GLubyte opacity) {
    m_opacity = opacity;
    updateColor();
}

void GELayerColor::setColor(const geColor3B& color) {
    m_color = color;
    updateColor();
}

// Gives all four vertices the same colour. The bytes are scaled here because draw passes floats
// that GL does not normalise: red 255, green 128, blue 0 at opacity 128 becomes 1, 0.502, 0,
// 0.502. Opacity goes into alpha alone, as the blend function set at initialisation expects.
void GELayerColor::updateColor() {
    for (int i = 0; i < 4; ++i) {
        m_squareColors[i * 4 + 0] = m_color.r / 255.0f;
        m_squareColors[i * 4 + 1] = m_color.g / 255.0f;
        m_squareColors[i * 4 + 2] = m_color.b / 255.0f;
        m_squareColors[i * 4 + 3] = m_opacity / 255.0f;
    }
}

// The vertices run bottom-left, bottom-right, top-left, top-right, two floats each. A size of 100
// x 50 gives (0, 0), (100, 0), (0, 50), (100, 50), which the triangle strip in draw joins into a
// rectangle.
void GELayerColor::setContentSize(const GESize& size) {
    m_squareVertices[2] = size.width;  // vertex 1 x
    m_squareVertices[5] = size.height; // vertex 2 y
    m_squareVertices[6] = size.width;  // vertex 3 x
    m_squareVertices[7] = size.height; // vertex 3 y
    GELayer::setContentSize(size);
}

void GELayerColor::draw() {
    if (!m_shaderProgram) {
        return;
    }
    geGLEnable(m_glServerState);
    m_shaderProgram->use();
    m_shaderProgram->setUniformsForBuiltins();
    geGLEnableClientVertexAttribs(kGEVertexAttribFlagPosition | kGEVertexAttribFlagColor);
    glVertexAttribPointer(kGEVertexAttribPosition, 2, GL_FLOAT, GL_FALSE, 0, m_squareVertices);
    glVertexAttribPointer(kGEVertexAttribColor, 4, GL_FLOAT, GL_FALSE, 0, m_squareColors);

    // Set on every draw because other drawing leaves its own factors behind, such as the
    // premultiplied ones of a grid's blit.
    geGLBlendFunc(m_blendFunc.src, m_blendFunc.dst);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    g_numberOfDraws++;
}

} // namespace ge
