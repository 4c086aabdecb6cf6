/*
 * Decodes the row's texts once, at construction, and turns each pane text back into stored form
 * against that fixed snapshot; the width questions measure this stored form, not the plain one.
 */
#include "editor/plain_text/pane_text.h"

namespace editor::plain_text {

PaneText::PaneText(std::optional<std::string_view> original, std::optional<std::string_view> translated,
                   std::size_t width)
    : storedTranslated_(translated.value_or("")),
      original_(ToPlain(original.value_or(""))),
      translated_(ToPlain(storedTranslated_)),
      breaks_(LineBreakFor(original.value_or(""), storedTranslated_)),
      width_(width) {}

std::string PaneText::Stored(std::string_view plain) const {
  // Loose characters rule the shortcut out: "a & b" reads as itself, yet has to be written as "a
  // &amp; b".
  if (plain == translated_.text && translated_.loose.empty()) return storedTranslated_;
  return ToStored(plain, storedTranslated_, breaks_);
}

WidthUse PaneText::Use(std::string_view plain) const { return UseOfWidth(Stored(plain), width_); }

std::size_t PaneText::FittingLength(std::string_view plain) const {
  const std::string stored = Stored(plain);
  if (StoredBytes(stored) <= width_) return plain.size();
  return FittingPlainLength(stored, width_);
}

}  // namespace editor::plain_text
