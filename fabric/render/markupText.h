// Record texts as they go into DOT, SVG and HTML. A field's bytes stand for the
// characters U+0001 to U+00FF (as in the JSON of the records); controls become
// U+FFFD, so that the result is always valid UTF-8 and shows no control
// character. The escapes make any text a literal of its language: nothing a
// record holds can open markup, close a string or start a script.
#ifndef VPDFABRIC_MARKUPTEXT_H
#define VPDFABRIC_MARKUPTEXT_H

#include <cstddef>
#include <string>

#include "mtms.h"

namespace vpdtool {

// The text of a field (its bytes up to the first NUL, at most capacity) in UTF-8.
std::string displayText(const char* field, std::size_t capacity);

// A type-model-serial as the pictures show it, "TYPEMODL*SERIAL", in UTF-8.
std::string mtmsText(const mtms& m);

// For HTML text and attribute values (and SVG): & < > " ' as character references.
std::string htmlEscape(const std::string& utf8);

// For the inside of a DOT double-quoted string: backslash and double quote
// escaped, & as &amp; (Graphviz reads character references in labels) and a
// line feed as Graphviz's centred line break.
std::string dotEscape(const std::string& utf8);

}  // namespace vpdtool

#endif
