// One row's texts as a text pane shows and edits them: the Original and the
// Translated in plain form, and what the pane holds stored as Save writes it.
//
// Made when a row becomes current (or its text changes in the cell): every later
// write is an edit of the Translated text as it was then, so that the spellings the
// edit does not touch stay, and a line break typed takes the form the translation
// (else the original) already uses. Nothing here knows of a window.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "editor/plain_text/plain_text.h"
#include "editor/plain_text/stored_width.h"

namespace editor::plain_text {

class PaneText {
 public:
  // The row's stored texts (UTF-8; nullopt for null) and the Translated field's
  // width in bytes.
  PaneText(std::optional<std::string_view> original, std::optional<std::string_view> translated, std::size_t width);

  const std::string& PlainOriginal() const { return original_.text; }
  const std::string& PlainTranslated() const { return translated_.text; }
  // The row's text has loose characters (a stray "&"), which the first write mends.
  bool HasLoose() const { return !translated_.loose.empty(); }

  // What the pane's `plain` text stores: the row's text itself while `plain` is
  // what the pane was given.
  std::string Stored(std::string_view plain) const;
  // The bytes that stored text takes of the field, and where in `plain` the part
  // beyond it begins (`plain`'s length when all of it fits).
  WidthUse Use(std::string_view plain) const;
  std::size_t FittingLength(std::string_view plain) const;
  LineBreak Breaks() const { return breaks_; }

 private:
  std::string storedTranslated_;
  PlainText original_, translated_;
  LineBreak breaks_;
  std::size_t width_;
};

}  // namespace editor::plain_text
