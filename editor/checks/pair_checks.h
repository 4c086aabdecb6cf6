// The checks of one row, each comparing the translation with its original. Every
// function appends what it finds; they share the texts read once.
#pragma once

#include "editor/checks/attribute_text.h"
#include "editor/checks/finding.h"
#include "editor/checks/format_string.h"

namespace editor::checks {

struct ReadPair {
  AttributeText original;
  AttributeText translated;
  FormatSpecifiers originalFormat;
  FormatSpecifiers translatedFormat;
  bool cjk = false;  // the translation is Chinese or Japanese text
};

void CheckMarkupFaults(const AttributeText& translated, Findings& findings);
void CheckKeptBreaks(const ReadPair& pair, Findings& findings);
void CheckFormat(const ReadPair& pair, Findings& findings);
void CheckAccelerators(const ReadPair& pair, Findings& findings);
void CheckBlanks(const ReadPair& pair, Findings& findings);
void CheckPunctuation(const ReadPair& pair, Findings& findings);
// numbers, doubled-word, brackets, half-width-colon: one pass over each text.
void CheckWording(const ReadPair& pair, Findings& findings);

}  // namespace editor::checks
