// What counts and marks need of a row's findings, in one byte.
#pragma once

#include <cstdint>

#include "editor/checks/finding.h"
#include "editor/checks/translation_checker.h"

namespace editor::checks {

struct RowSummary {
  bool translated = false;    // Translated holds a text
  bool untranslated = false;  // the original has a text, the translation none
  bool errors = false;        // a finding of severity error
  bool warnings = false;      // a warning other than "untranslated" and "stale"
  bool stale = false;         // translated against another Original than the present one
  bool obsolete = false;      // only the translation has the string: its Original is gone

  // A finding of any kind, "untranslated" included: what the window marks, filters
  // on and jumps to.
  bool NeedsReview() const { return untranslated || errors || warnings || stale; }
  bool operator==(const RowSummary&) const = default;

  // Seven bits: the eighth is the review's own.
  std::uint8_t Bits() const {
    return (translated ? 1 : 0) | (untranslated ? 2 : 0) | (errors ? 4 : 0) | (warnings ? 8 : 0) | (stale ? 16 : 0) |
           (obsolete ? 32 : 0);
  }
  static RowSummary FromBits(std::uint8_t bits) {
    return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0, (bits & 16) != 0, (bits & 32) != 0};
  }
};

RowSummary Summarize(StoredText translated, const Findings& findings);

}  // namespace editor::checks
