/*
 * Builds a table of small functions that create a statistics label, view it as a node or as a text
 * protocol and purge the font cache, then installs the whole table in the director.
 */
#include "text/GEDirectorText.h"

#include "nodes/GEDirector.h"
#include "text/GELabelBMFont.h"
#include "text/GELabelTTF.h"

namespace ge {

void geConnectTextToDirector() {
    GEDirectorTextHooks hooks;
    hooks.createLabelTTF = [](const char* text, const char* fontName, float fontSize) {
        return GELabelTTF::create(text, fontName, fontSize);
    };
    hooks.labelNode = [](GELabelTTF* label) -> GENode* { return label; };
    hooks.labelText = [](GELabelTTF* label) -> GELabelProtocol* { return label; };
    hooks.purgeCachedData = &GELabelBMFont::purgeCachedData;
    GEDirector::setTextHooks(hooks);
}

} // namespace ge
