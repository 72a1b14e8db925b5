#pragma once
// Lends the director what it takes from the text layer (GEDirectorTextHooks): its statistics labels
// are GELabelTTF and its purges empty the bitmap-font configuration cache. The host connects the text
// layer when it opens its window, and the configuration cache connects it when it first fills, so
// the cache is purged with the director's in every program that has one. Connecting again changes
// nothing.

namespace ge {

void geConnectTextToDirector();

} // namespace ge
