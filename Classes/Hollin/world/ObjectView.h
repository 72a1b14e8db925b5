#pragma once
// ObjectView: what a game object shows on the battlefield: its view node, its position and the blood bar
// that stands a fixed height above it. A unit, tower, building or build site holds one by value. The
// view keeps one reference to its node (the objects layer keeps its own once the node is added) and
// points at a bar its object owns. Without a node (before the picture is made, after the battlefield
// detached it) the view remembers the object's position, so the object can still say where it stands.

namespace GK {
class Object;
} // namespace GK

class BloodBar;

class ObjectView {
public:
    // `bar` (owned by the object, may be null) moves with the view from now on, `barHeight` above it.
    explicit ObjectView(BloodBar* bar = nullptr, float barHeight = 0.0f);
    // Lets the node go.
    ~ObjectView();
    ObjectView(const ObjectView&) = delete;
    ObjectView& operator=(const ObjectView&) = delete;

    // Holds `node` (retained) in place of the earlier node, which is let go; null only lets go. The node
    // stays where it is (see placeNode).
    void setNode(GK::Object* node);
    GK::Object* getNode() const { return m_node; }
    // Moves the node to the remembered position: where the object was put before it had this node.
    void placeNode();
    // Keeps the node's position and lets the node go, as the battlefield does when the node leaves the
    // object (its layer still holds it while it fades).
    void detach();

    // Moves the node and the bar and remembers the position.
    void setPosition(float x, float y);
    // The node's position while there is a node (an action may have moved it), else the remembered one.
    float getPositionX() const;
    float getPositionY() const;
    // Whether (x, y) is the position last set or kept at a detach.
    bool isAt(float x, float y) const { return x == m_x && y == m_y; }

    float getBarHeight() const { return m_barHeight; }
    void setBarHeight(float height) { m_barHeight = height; }
    // Puts the bar at its height above the current position (after the bar was made anew).
    void placeBar();

private:
    GK::Object* m_node = nullptr;
    BloodBar* m_bar;
    float m_barHeight;
    float m_x = 0.0f;
    float m_y = 0.0f;
};
