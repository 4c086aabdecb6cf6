// Pieces the XML exchange formats share (XLIFF here, TMX in the translation
// memory): elements found by their name without a namespace prefix, and plain
// text escaped by hand for documents saved without pugixml's own escaping, so
// that a CR survives as "&#13;" (a raw one comes back as LF) and quotes and
// ampersands are escaped alike in text and attributes.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace editor::exchange {

// The element's name without its prefix: "xliff" for "x:xliff".
std::string_view LocalName(const pugi::xml_node& node);

// The first child element of that local name; an empty node when none.
pugi::xml_node Child(const pugi::xml_node& parent, std::string_view name);

// The first byte of `plain` that XML 1.0 cannot carry (a C0 control other than
// tab, LF and CR), or -1 when there is none.
int ForbiddenControl(std::string_view plain);

// `plain` with & < > " and CR written as &amp; &lt; &gt; &quot; &#13;; tab and LF
// stay. Call on text without a forbidden control.
std::string EscapedXmlText(std::string_view plain);

}  // namespace editor::exchange
