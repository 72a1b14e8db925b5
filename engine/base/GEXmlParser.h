#pragma once
// libxml2 parser contexts for the engine's XML readers (property lists, user defaults). Their files
// have no use for entity declarations, whose expansion can turn a small file into gigabytes of text,
// so a context made here stops at the first declaration. The caller owns the context and frees it
// with xmlFreeParserCtxt.

#include <libxml/parser.h>

namespace ge {

// A new parser context that refuses entity declarations; null when memory runs out.
xmlParserCtxt* geNewXmlParser();

// True when a document read with `context` was stopped at an entity declaration (use a new context
// for each document).
bool geXmlDeclaredEntities(const xmlParserCtxt* context);

} // namespace ge
