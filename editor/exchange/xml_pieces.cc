/*
 * Finds elements by local name in a pugixml tree, and checks and escapes plain text before it goes
 * into one; ForbiddenControl has to run first, as EscapedXmlText passes other controls through.
 */
#include "editor/exchange/xml_pieces.h"

namespace editor::exchange {

std::string_view LocalName(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const std::size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node Child(const pugi::xml_node& parent, std::string_view name) {
  for (pugi::xml_node child : parent.children()) {
    if (child.type() == pugi::node_element && LocalName(child) == name) return child;
  }
  return pugi::xml_node();
}

int ForbiddenControl(std::string_view plain) {
  for (char ch : plain) {
    // Where char is signed, a UTF-8 byte such as 0xE4 is negative and would pass for a control
    // below 0x20 without this cast.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') return byte;
  }
  return -1;
}

std::string EscapedXmlText(std::string_view plain) {
  std::string out;
  out.reserve(plain.size());
  for (char ch : plain) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\r': out += "&#13;"; break;
      default: out += ch;
    }
  }
  return out;
}

}  // namespace editor::exchange
