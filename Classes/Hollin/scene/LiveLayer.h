#pragma once
// LiveLayer<Layer>: the one layer of a screen that is on show, for the screen's event receiver and for
// callers outside the screen (the receivers outlive every layer and must not act on one that is gone).
// The scene sets it when its layer is built; the layer's destructor forgets it first thing, before its
// children are cleaned up. Holds a plain pointer; the director's tree owns the layer.

template <class Layer> class LiveLayer {
public:
    // The layer on show; null when none is.
    static Layer* getLive() { return s_live; }
    static void setLive(Layer* layer) { s_live = layer; }

protected:
    LiveLayer() = default;
    ~LiveLayer() = default;

    // Forgets `layer` when it is the one on show (a layer that goes is no longer shown); true when it was.
    static bool forgetLive(const Layer* layer) {
        if (s_live != layer) {
            return false;
        }
        s_live = nullptr;
        return true;
    }

private:
    static inline Layer* s_live = nullptr;
};
