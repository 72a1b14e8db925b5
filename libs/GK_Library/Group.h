#pragma once
// Group: the plain container that most description nodes become, placed, scaled, turned and faded
// by its node's keys; Root: the same under the type "Root". Their makers build the children first.
// Objects come out autoreleased (see Object).

#include "Object.h"
#include "ObjectMaker.h"

namespace GK {

class Group : public Object {
public:
    // Applied only when present, in this order: "src_x", "src_y" (position), "scale_x", "scale_y",
    // "rotate" (degrees), "visible"; the anchor "anchor_x"/"anchor_y" (0.5 when absent) is always
    // set; "opacity" (0 to 1) becomes the opacity x 255, truncated, low 8 bits (0.5 gives 127).
    bool loadFromTMD(TMD::Node* node) override;
    // The same keys through the CD getters, except that "visible" is read as an integer (any
    // non-zero value shows the group) and "opacity" is not read.
    bool loadFromCD(const ObjectCD* object) override;
    const char* getTypeName() const override { return "Group"; }
};

class Root : public Group {
public:
    const char* getTypeName() const override { return "Root"; }
};

class GroupObjectMaker : public ObjectMaker {
public:
    const char* getName() const override { return "Group"; }
    Object* onCreate(TMD::Node* node) override;
};

class RootObjectMaker : public ObjectMaker {
public:
    const char* getName() const override { return "Root"; }
    Object* onCreate(TMD::Node* node) override;
};

} // namespace GK
