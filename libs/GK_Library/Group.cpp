/*
 * Applies a description's keys to a group and builds the containers with their children. Both
 * loaders go through the same two templates, which ask of a source only a getFloat taking a key
 * and a pointer, so a key added there is read from both forms. Keys whose type or presence differs
 * between the forms stay in the loaders.
 */
#include "Group.h"

#include "ObjectCD.h"
#include "StringUtils.h"
#include "TMDNode.h"

namespace GK {

namespace {

// opacity x 255 truncated to an integer, of which the low 8 bits count (1.5 gives 126).
unsigned char opacityFromFraction(float fraction) {
    return static_cast<unsigned char>(truncateToInt(static_cast<double>(fraction) * 255.0) & 0xff);
}

// The keys that the TMD and the CD reading share, through the getters of either form.
template <typename Source> void loadPlacement(Group* group, Source& source) {
    // One variable serves all five keys: a setter runs only when its getter returned true, so a
    // value left over from the key before is not applied for an absent one.
    float value = 0.0f;
    if (source.getFloat("src_x", &value)) {
        group->setPositionX(value);
    }
    if (source.getFloat("src_y", &value)) {
        group->setPositionY(value);
    }
    if (source.getFloat("scale_x", &value)) {
        group->setScaleX(value);
    }
    if (source.getFloat("scale_y", &value)) {
        group->setScaleY(value);
    }
    if (source.getFloat("rotate", &value)) {
        group->setRotation(value);
    }
}

template <typename Source> void loadAnchor(Group* group, Source& source) {
    // The getters' results are ignored because 0.5 already stands for an absent key.
    float anchorX = 0.5f;
    float anchorY = 0.5f;
    source.getFloat("anchor_x", &anchorX);
    source.getFloat("anchor_y", &anchorY);
    group->setAnchorPoint(ge::GEPoint(anchorX, anchorY));
}

} // namespace

bool Group::loadFromTMD(TMD::Node* node) {
    if (node == nullptr) {
        return false;
    }
    loadPlacement(this, *node);
    bool visible = true;
    if (node->getBool("visible", &visible)) {
        setVisible(visible);
    }
    loadAnchor(this, *node);
    // This 1.0 is not applied on its own: without the key, the group keeps the opacity it had.
    float opacity = 1.0f;
    if (node->getFloat("opacity", &opacity)) {
        setOpacity(opacityFromFraction(opacity));
    }
    return true;
}

bool Group::loadFromCD(const ObjectCD* object) {
    if (object == nullptr) {
        return false;
    }
    loadPlacement(this, *object);
    int visible = 1;
    if (object->getInt("visible", &visible)) {
        setVisible(visible != 0);
    }
    loadAnchor(this, *object);
    return true;
}

Object* GroupObjectMaker::onCreate(TMD::Node* node) {
    Group* group = new Group();
    createChildren(group, node);
    return group;
}

Object* RootObjectMaker::onCreate(TMD::Node* node) {
    Root* root = new Root();
    createChildren(root, node);
    return root;
}

} // namespace GK
