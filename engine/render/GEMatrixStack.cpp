/*
 * Keeps three matrix stacks in one static state and applies the GL-style calls to the current one.
 * Every public operation except kmGLFreeAll reaches that state through ready(), which builds the
 * stacks when needed, so work can resume after a free, with model-view current again. Loads and
 * multiplications overwrite the top in place; a caller that needs the old matrix pushes first and
 * pops afterwards.
 */
#include "render/GEMatrixStack.h"

#include "base/GELog.h"

#include <vector>

namespace ge {

namespace {

constexpr int kInitialCapacity = 30;
constexpr int kCapacityIncrement = 50;

// The storage only grows; `count` matrices of it are in use and the top is storage[count - 1].
struct MatrixStack {
    std::vector<kmMat4> storage;
    int count = 0;

    // Needs count to be at least 1. The pointer is good only until a push grows the storage or the
    // stacks are freed.
    kmMat4* top() { return &storage[count - 1]; }

    void push(const kmMat4& m) {
        if (count == static_cast<int>(storage.size())) {
            // Counted in matrices: the first 30 fit, and the 31st grows the storage to 80.
            storage.resize(storage.size() + kCapacityIncrement);
        }
        storage[count++] = m;
    }
};

struct StackState {
    bool initialised = false;
    MatrixStack modelview, projection, texture;
    MatrixStack* current = nullptr;
};

StackState& state() {
    static StackState s;
    return s;
}

StackState& ready() {
    StackState& s = state();
    if (!s.initialised) {
        kmMat4 identity;
        kmMat4Identity(&identity);
        for (MatrixStack* stack : {&s.modelview, &s.projection, &s.texture}) {
            stack->storage.assign(kInitialCapacity, identity);
            stack->count = 0;
            stack->push(identity);
        }
        s.current = &s.modelview;
        s.initialised = true;
    }
    return s;
}

MatrixStack* stackFor(StackState& s, unsigned int mode) {
    switch (mode) {
    case KM_GL_MODELVIEW:
        return &s.modelview;
    case KM_GL_PROJECTION:
        return &s.projection;
    case KM_GL_TEXTURE:
        return &s.texture;
    default:
        return nullptr;
    }
}

} // namespace

void kmGLMatrixMode(unsigned int mode) {
    StackState& s = ready();
    if (MatrixStack* stack = stackFor(s, mode)) {
        s.current = stack;
    }
}

void kmGLPushMatrix() {
    MatrixStack* stack = ready().current;
    // Copied first: the push may move the storage the top lives in.
    kmMat4 top = *stack->top();
    stack->push(top);
}

bool kmGLPopMatrix() {
    MatrixStack* stack = ready().current;
    // Keeps count at 1 or more, which top() relies on.
    if (stack->count <= 1) {
        GELog("kmGLPopMatrix: refused to pop the last matrix of the stack (unbalanced push and pop)");
        return false;
    }
    --stack->count;
    return true;
}

void kmGLLoadIdentity() {
    kmMat4Identity(ready().current->top());
}

void kmGLLoadMatrix(const kmMat4* in) {
    kmMat4Assign(ready().current->top(), in);
}

void kmGLMultMatrix(const kmMat4* in) {
    kmMat4* top = ready().current->top();
    // top is both output and left operand, which kmMat4Multiply permits. The newest transform
    // therefore acts on a vertex before the earlier ones.
    kmMat4Multiply(top, top, in);
}

void kmGLTranslatef(float x, float y, float z) {
    kmMat4 translation;
    kmMat4Translation(&translation, x, y, z);
    kmGLMultMatrix(&translation);
}

void kmGLGetMatrix(unsigned int mode, kmMat4* out) {
    if (MatrixStack* stack = stackFor(ready(), mode)) {
        kmMat4Assign(out, stack->top());
    }
}

int kmGLGetStackDepth(unsigned int mode) {
    MatrixStack* stack = stackFor(ready(), mode);
    return stack ? stack->count : -1;
}

void kmGLFreeAll() {
    // Uses state() rather than ready(), which would build the stacks just to free them.
    StackState& s = state();
    for (MatrixStack* stack : {&s.modelview, &s.projection, &s.texture}) {
        // Swapping with an empty vector releases the memory; clear() would keep the capacity.
        std::vector<kmMat4>().swap(stack->storage);
        stack->count = 0;
    }
    s.current = nullptr;
    s.initialised = false;
}

} // namespace ge
