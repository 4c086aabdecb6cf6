/*
 * Words the byte count of a translation against its field's width, as a full refusal and as a
 * short caption.
 */
#include "editor/ui/pane_width_refusal.h"

namespace editor {

std::string TooLongMessage(const plain_text::WidthUse& use) {
  // The sizes are unsigned: without the test, 37 of 250 would wrap round to a huge number.
  const std::size_t over = use.bytes > use.width ? use.bytes - use.width : 0;
  return "The translation takes " + std::to_string(use.bytes) + " bytes of the " + std::to_string(use.width) +
         " its field holds: shorten it by " + std::to_string(over) + (over == 1 ? " byte" : " bytes") +
         ", or press Esc to take the edit back.";
}

std::string WidthCaption(const plain_text::WidthUse& use) {
  std::string caption = std::to_string(use.bytes) + " / " + std::to_string(use.width) + " bytes";
  if (!use.Fits()) caption += ": " + std::to_string(use.bytes - use.width) + " too many";
  return caption;
}

}  // namespace editor
