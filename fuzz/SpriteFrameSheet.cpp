// Fuzz target: sprite sheets are outside bytes. Any bytes read as a property list and handed to the
// sprite-frame cache's dictionary path must give frames or a logged refusal, never a crash, a hang or
// a huge allocation. Every frame name and alias of the sheet is then looked up.

#include "base/GEArray.h"
#include "base/GEAutoreleasePool.h"
#include "base/GEDictionary.h"
#include "base/GEFileUtils.h"
#include "base/GEString.h"
#include "nodes/GESpriteFrame.h"
#include "nodes/GESpriteFrameCache.h"

#include <cstddef>
#include <cstdint>

namespace {

// Looks up every alias that a format-3 entry lists.
void lookUpAliases(ge::GESpriteFrameCache* cache, ge::GEObject* entry) {
    ge::GEDictionary* keys = dynamic_cast<ge::GEDictionary*>(entry);
    ge::GEArray* aliases = keys ? dynamic_cast<ge::GEArray*>(keys->objectForKey("aliases")) : nullptr;
    for (unsigned int i = 0; aliases && i < aliases->count(); ++i) {
        if (ge::GEString* alias = dynamic_cast<ge::GEString*>(aliases->objectAtIndex(i))) {
            cache->spriteFrameByName(alias->getCString());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ge;
    GEDictionary* sheet =
        GEFileUtils::sharedFileUtils()->dictionaryWithContentsOfData(reinterpret_cast<const char*>(data), size, "fuzz");
    GESpriteFrameCache* cache = new GESpriteFrameCache();
    if (cache->addSpriteFramesWithDictionary(sheet, nullptr)) {
        GEDictionary* frames = static_cast<GEDictionary*>(sheet->objectForKey("frames"));
        for (GEDictElement* element = frames->firstElement(); element; element = element->next()) {
            if (GESpriteFrame* frame = cache->spriteFrameByName(element->getStrKey().c_str())) {
                frame->getTexture();
            }
            lookUpAliases(cache, element->getObject());
        }
    }
    cache->release();
    sheet->release();
    GEPoolManager::sharedPoolManager()->pop();
    return 0;
}
