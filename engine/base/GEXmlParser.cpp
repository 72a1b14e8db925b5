/*
 * Makes libxml2 parsers that stop at the first entity declaration and tells afterwards whether
 * that happened. Two SAX callbacks of the new context are replaced, and both end in one refusal
 * that marks the context before stopping the parse.
 */
#include "base/GEXmlParser.h"

namespace ge {

namespace {

// The refusal is remembered in the context's private slot, which libxml2 leaves to its user.
void refuseEntityDeclaration(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    xmlParserCtxt* parser = static_cast<xmlParserCtxt*>(context);
    // The context's own address serves as the mark, so nothing has to be allocated or freed for
    // it.
    parser->_private = parser;
    xmlStopParser(parser);
}

void refuseUnparsedEntityDeclaration(void* context, const xmlChar* name, const xmlChar*, const xmlChar*,
                                     const xmlChar*) {
    refuseEntityDeclaration(context, name, 0, nullptr, nullptr, nullptr);
}

} // namespace

xmlParserCtxt* geNewXmlParser() {
    xmlInitParser();
    xmlParserCtxt* context = xmlNewParserCtxt();
    if (context && context->sax) {
        context->sax->entityDecl = refuseEntityDeclaration;
        context->sax->unparsedEntityDecl = refuseUnparsedEntityDeclaration;
    }
    return context;
}

bool geXmlDeclaredEntities(const xmlParserCtxt* context) {
    return context && context->_private == context;
}

} // namespace ge
