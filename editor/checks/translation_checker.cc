/*
 * Turns one pair of Original and Translated texts into a list of findings. Check first settles the
 * cases where a text is missing, then reads both into pair_, has their format specifiers parsed
 * and hands the pair to the separate checks, which add to the same list in turn. pair_ lives on
 * between calls, so what a check reads from it has to be set or emptied for the present pair
 * first.
 */
#include "editor/checks/translation_checker.h"

#include "editor/checks/characters.h"

namespace editor::checks {
namespace {

// Two words or more, a word being a run of two letters or more.
bool HasTwoWords(std::u32string_view chars) {
  int words = 0;
  std::size_t run = 0;
  for (char32_t c : chars) {
    if (IsLetter(c)) {
      // Counted as the run reaches two, so a longer word counts once: "Save as" gives 2, "Save a"
      // only 1.
      if (++run == 2) ++words;
    } else {
      run = 0;
    }
  }
  return words >= 2;
}

// A Latin word of two letters or more that is no acronym or product name: not
// all capitals ("HTML", "PDF", "OK"), no capital after its first letter ("iPhone",
// "PostScript").
bool HasPlainLatinWord(std::u32string_view chars) {
  std::size_t run = 0;
  bool innerCapital = false;
  const auto isUpper = [](char32_t c) { return c >= U'A' && c <= U'Z'; };
  const auto isLatin = [&](char32_t c) { return isUpper(c) || (c >= U'a' && c <= U'z'); };
  // Goes one step past the end, so that a word closing the text is judged like one followed by a
  // blank.
  for (std::size_t i = 0; i <= chars.size(); ++i) {
    if (i < chars.size() && isLatin(chars[i])) {
      // A capital matters only inside a run: the D of "Delete" comes at run 0 and passes, the K of
      // "OK" at run 1 does not.
      if (run > 0 && isUpper(chars[i])) innerCapital = true;
      ++run;
      continue;
    }
    if (run >= 2 && !innerCapital) return true;
    run = 0;
    innerCapital = false;
  }
  return false;
}

}  // namespace

std::string_view KindName(CheckKind kind) {
  switch (kind) {
    case CheckKind::Format:
      return "format";
    case CheckKind::Accelerator:
      return "accelerator";
    case CheckKind::Markup:
      return "markup";
    case CheckKind::Blanks:
      return "blanks";
    case CheckKind::Punctuation:
      return "punctuation";
    case CheckKind::Untranslated:
      return "untranslated";
    case CheckKind::Unchanged:
      return "unchanged";
    case CheckKind::OnlyInTranslation:
      return "only-in-translation";
    case CheckKind::Stale:
      return "stale";
    case CheckKind::Spelling:
      return "spelling";
    case CheckKind::Inconsistent:
      return "inconsistent";
    case CheckKind::Numbers:
      return "numbers";
    case CheckKind::DoubledWord:
      return "doubled-word";
    case CheckKind::Brackets:
      return "brackets";
    case CheckKind::HalfWidthColon:
      return "half-width-colon";
  }
  return "";
}

std::string_view SeverityName(Severity severity) {
  return severity == Severity::Error ? "error" : severity == Severity::Warning ? "warning" : "info";
}

Findings CheckTranslation(StoredText original, StoredText translated, MadeAgainst madeAgainst) {
  Findings findings;
  TranslationChecker().Check(original, translated, madeAgainst, findings);
  return findings;
}

void TranslationChecker::Check(StoredText original, StoredText translated, Findings& findings) {
  Check(original, translated, std::nullopt, findings);
}

void TranslationChecker::Check(StoredText original, StoredText translated, MadeAgainst madeAgainst,
                               Findings& findings) {
  findings.clear();
  if (!translated || translated->empty()) {
    if (original && !original->empty()) {
      findings.push_back({CheckKind::Untranslated, Severity::Warning,
                          translated ? "the translation is empty" : "the string has no translation yet"});
    }
    return;
  }
  // Comes before the test for a missing original, so an obsolete translation still gets its markup
  // faults.
  ReadAttributeText(*translated, pair_.translated);
  CheckMarkupFaults(pair_.translated, findings);
  if (!original) {
    findings.push_back({CheckKind::OnlyInTranslation, Severity::Warning,
                        madeAgainst ? "the original language has no string of this name any more (it was \"" +
                                          std::string(*madeAgainst) + "\"): the translation is obsolete"
                                    : "the original language has no string of this name: it is left over or misnamed"});
    return;
  }
  // Tested ahead of the return for an empty original, so a text that was emptied since the
  // translation was made still gives the stale finding.
  if (madeAgainst && *madeAgainst != *original) {
    findings.push_back({CheckKind::Stale, Severity::Warning,
                        "the original changed since the translation was made: it was \"" + std::string(*madeAgainst) +
                            "\", it is now \"" + std::string(*original) + "\""});
  }
  if (original->empty()) return;
  if (!haveOriginal_ || *original != originalRead_) {
    ReadAttributeText(*original, pair_.original);
    // Kept as a copy, since the text behind the view passed in may be gone by the next call.
    originalRead_.assign(*original);
    haveOriginal_ = true;
  }
  pair_.cjk = pair_.translated.hasCjk;
  if (pair_.original.hasPercent || pair_.translated.hasPercent) {
    ParseFormatSpecifiers(pair_.original.chars, pair_.originalFormat);
    ParseFormatSpecifiers(pair_.translated.chars, pair_.translatedFormat);
  } else {
    // Without a percent sign there is nothing to parse, but the results of the pair before must
    // go, or CheckFormat would be given those.
    for (FormatSpecifiers* format : {&pair_.originalFormat, &pair_.translatedFormat}) {
      format->uses.clear();
      format->anyPercent = format->dynamicIndex = false;
      format->malformed.reset();
    }
  }

  CheckKeptBreaks(pair_, findings);
  CheckFormat(pair_, findings);
  CheckAccelerators(pair_, findings);
  CheckBlanks(pair_, findings);
  CheckPunctuation(pair_, findings);
  CheckWording(pair_, findings);
  // The stored texts are compared, but the words are counted in the decoded characters. "Save
  // file" left as it is gets the finding in either case, "Zoom" only with otherScript_ set, "PDF"
  // in neither.
  if (*original == *translated &&
      (HasTwoWords(pair_.original.chars) || (otherScript_ && HasPlainLatinWord(pair_.original.chars)))) {
    findings.push_back({CheckKind::Unchanged, Severity::Warning, "the translation is the original, unchanged"});
  }
}

}  // namespace editor::checks
