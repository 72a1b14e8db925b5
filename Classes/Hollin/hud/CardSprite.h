#pragma once
// CardSprite: a card of the card lottery, a plain node holding a face picture and a back picture that
// turns over with a camera flip about the vertical axis. It knows the side it shows, opens (back to face)
// or closes (face to back) with the animation or turns to a side at once, tells its delegate when a flip
// begins and ends, can show an effect description on the side that has just come up, and answers whether
// a touch hits the side it shows. The card owns its two pictures (children with tags 1 and 2) and the four
// flip actions it retains; the delegate is not owned and must outlive the card or be cleared.

#include "nodes/GESprite.h"

#include <string>

namespace ge {
class GEAction;
class GETouch;
} // namespace ge

class CardSprite;

class ICardSpriteDelegate {
public:
    // The face starts to turn in (the middle of an opening).
    virtual void onOpenBegin(CardSprite* card) = 0;
    // The face is fully turned in.
    virtual void onOpenEnd(CardSprite* card) = 0;
    // The back starts to turn in (the middle of a closing).
    virtual void onCloseBegin(CardSprite* card) = 0;
    // The back is fully turned in.
    virtual void onCloseEnd(CardSprite* card) = 0;

protected:
    ~ICardSpriteDelegate() = default;
};

class CardSprite : public ge::GESprite {
public:
    // The sides a card reports: its face, its back, or a flip under way; kSideUnset before init.
    enum Side { kSideFace = 0, kSideBack = 1, kSideFlipping = 2, kSideUnset = 3 };
    static constexpr int kFaceTag = 1;
    static constexpr int kBackTag = 2;
    // The caption's tag on the picture it is written on, and its plate: the band of 68 x 28 points at
    // the foot of an 80 x 110 face (two lines of 10 points), its middle 20 points above the foot.
    static constexpr int kCaptionTag = 3;
    static constexpr float kCaptionWidth = 68.0f;
    static constexpr float kCaptionHeight = 28.0f;
    static constexpr float kCaptionMiddle = 20.0f;

    // A card showing its back when `closed` is 1, else its face; a flip lasts `flipTime` seconds. The effect
    // descriptions (empty for none) are shown on the face when an opening ends and on the back when a
    // closing ends. Autoreleased; null (logged) when a picture cannot be loaded.
    static CardSprite* create(const std::string& faceImage, const std::string& backImage, float flipTime, int closed,
                              const std::string& openEffect, const std::string& closeEffect);
    ~CardSprite() override;

    virtual bool init(const std::string& faceImage, const std::string& backImage, float flipTime, int closed,
                      const std::string& openEffect, const std::string& closeEffect);

    // Turns the face in (open) or the back in (close) with the flip; the side is kSideFlipping until it ends.
    void open();
    void close();
    // Shows the back when `closed` is 1, else the face, at once: no animation, no delegate call.
    void setSide(int closed);

    bool isClosed() const { return m_side == kSideBack; }
    bool isOpen() const { return m_side == kSideFace; }
    int getSide() const { return m_side; }
    // True once an opening has finished.
    bool isOpened() const { return m_opened; }
    // True when the card is visible, shows one side (not flipping) and the touch lies on that side's picture
    // (edges included).
    bool hitTest(ge::GETouch* touch) const;

    void setDelegate(ICardSpriteDelegate* delegate) { m_delegate = delegate; }
    ICardSpriteDelegate* getDelegate() const { return m_delegate; }
    ge::GESprite* getFace() const { return m_face; }

    // Writes what the card gives on the band at the foot of its face, so that a face says more than its
    // picture (one picture stands for several amounts of crystals); it turns with the face.
    void setCaption(const std::string& caption) { writeCaption(m_face, caption); }
    // Writes `caption` on the plate of a card face picture, replacing an earlier one, at the largest of
    // 11 and 10 points at which it fits the plate (wrapped at its width); an empty caption removes it. Also used on the
    // picture that flies from an opened card.
    static void writeCaption(ge::GESprite* face, const std::string& caption);
    // The caption a face picture shows; empty without one.
    static std::string getCaption(const ge::GESprite* face);
    ge::GESprite* getBack() const { return m_back; }

private:
    class StepRelay;

    // Stops the card's own flip actions where they run.
    void stopFlip();
    // Builds the effect description at `path` (nothing for an empty path) on the side that came up.
    static void showEffect(const std::string& path, ge::GESprite* side);
    // The steps the flip actions call at their middle and end.
    void onOpenBeginStep();
    void onOpenEndStep();
    void onCloseBeginStep();
    void onCloseEndStep();

    bool m_opened = false;
    ge::GEAction* m_openAction = nullptr;     // run by the face when opening
    ge::GEAction* m_faceHideAction = nullptr; // run by the face when closing
    ge::GEAction* m_backHideAction = nullptr; // run by the back when opening
    ge::GEAction* m_closeAction = nullptr;    // run by the back when closing
    ICardSpriteDelegate* m_delegate = nullptr;
    ge::GESprite* m_face = nullptr;
    ge::GESprite* m_back = nullptr;
    int m_side = kSideUnset;
    std::string m_openEffect;
    std::string m_closeEffect;
    StepRelay* m_relay = nullptr; // the target of the flip actions' calls (see CardSprite.cpp)
};
