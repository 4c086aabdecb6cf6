/*
 * Reads the text of one filter cell into at most two conditions joined by AND or OR, or into an
 * error message. A reader object walks the text once from left to right: an operator, then its
 * operand or list, then perhaps a connector and a second condition. Each step starts where the
 * previous one left the position and returns false after recording an error. Read then drops what
 * was collected and returns the message with the cell's text.
 */
#include "editor/filter_row/filter_cell_parser.h"

#include <cstddef>
#include <string>

namespace editor {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One of these directly after a complete operator is refused, as in "=>5"; in quotes it is
// ordinary text.
bool IsOperatorChar(char c) { return c == '=' || c == '<' || c == '>' || c == '!' || c == '~'; }

// A character that can continue a word, so that "inbox" is no IN and "Nullable" no NULL.
// Every non-ASCII character counts as a letter.
bool IsWordByte(unsigned char c) {
  return c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         c == '_';
}

// Folds ASCII letters only, so keywords do not depend on the locale.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Reads one cell. Positions only ever move forward from a character start, so every
// byte looked at as syntax is a whole one-byte character of the code page.
class CellReader {
 public:
  // Keeps only a view, so the text must outlive the reader. The values in the result are copied
  // out of it.
  explicit CellReader(std::string_view cell) : s_(cell) {}

  ParsedFilterCell Read() {
    ParsedFilterCell result;
    FilterCondition condition;
    bool empty = false;
    if (!ReadCondition(false, condition, empty)) return Refused();
    // A blank cell is no error: the result has no conditions and no message.
    if (empty) return result;
    result.cell.conditions.push_back(std::move(condition));
    if (AtEnd()) return result;
    // ReadCondition succeeds only at the end of the text or in front of a connector, so after the
    // end test the connector can be read without another check.
    result.cell.join = ReadConnector();
    // `condition` has been moved from, but ReadCondition assigns a new one before using it.
    if (!ReadCondition(true, condition, empty)) return Refused();
    result.cell.conditions.push_back(std::move(condition));
    if (AtEnd()) return result;
    Fail(kUnexpectedAndOr);  // only a connector can be left: a third condition
    return Refused();
  }

 private:
  bool AtEnd() const { return pos_ >= s_.size(); }

  // The character at the position when it is a one-byte character, else '\0'.
  char Peek() const { return !AtEnd() && text::CharLengthAt(s_, pos_) == 1 ? s_[pos_] : '\0'; }

  // Steps over a whole character, so no later byte of a multi-byte character is mistaken for a
  // quote or an operator.
  void Next() { pos_ += text::CharLengthAt(s_, pos_); }

  void SkipBlanks() {
    while (IsBlank(Peek())) ++pos_;
  }

  // `word` (lower case) as a whole word at the position, in any letter case.
  bool KeywordAt(std::string_view word) const {
    if (s_.size() - pos_ < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
      if (AsciiLower(s_[pos_ + k]) != word[k]) return false;
    }
    // Only the end of the word is tested here; that it also begins a word is up to the caller, and
    // ReadUnquoted tracks blanks for that purpose.
    std::size_t after = pos_ + word.size();
    return after == s_.size() || !IsWordByte(static_cast<unsigned char>(s_[after]));
  }

  // The signs work without blanks around them, while the words must end at a word boundary:
  // "android" is no AND.
  bool ConnectorAt() const {
    char c = Peek();
    return c == '&' || c == '|' || KeywordAt("and") || KeywordAt("or");
  }

  FilterJoin ReadConnector() {
    char c = Peek();
    if (c == '&' || c == '|') {
      ++pos_;
      return c == '&' ? FilterJoin::And : FilterJoin::Or;
    }
    bool isAnd = KeywordAt("and");
    // Valid only after ConnectorAt has said yes: what is neither a sign nor AND must then be OR,
    // two characters long.
    pos_ += isAnd ? 3 : 2;
    return isAnd ? FilterJoin::And : FilterJoin::Or;
  }

  bool Fail(std::string_view message) {
    // The first message wins. It is kept as a view, so it must refer to text that outlives the
    // reader, such as a constant.
    if (error_.empty()) error_ = message;
    return false;
  }

  // Builds a new result, so conditions read before the error do not reach the caller.
  ParsedFilterCell Refused() const {
    ParsedFilterCell result;
    result.error.reserve(error_.size() + s_.size());
    result.error.append(error_).append(s_);
    return result;
  }

  // On success the position is at the end or at a connector. `empty` is set only for a blank cell;
  // after a connector, blank text is an error, as in "a &".
  bool ReadCondition(bool afterConnector, FilterCondition& out, bool& empty) {
    out = FilterCondition{};
    empty = false;
    SkipBlanks();
    if (AtEnd()) {
      if (afterConnector) return Fail(kUnexpectedAndOr);
      empty = true;
      return true;
    }
    if (ConnectorAt()) return Fail(kUnexpectedAndOr);

    bool hasOperator = true;
    char c = Peek();
    if (c == '=') {
      out.op = FilterOperator::Equal;
      ++pos_;
    } else if (c == '<') {
      // The first character is consumed before the second is looked at, so "<5" stops at Less
      // while "<>" and "<=" go one further.
      ++pos_;
      out.op = FilterOperator::Less;
      if (Peek() == '>') {
        out.op = FilterOperator::NotEqual;
        ++pos_;
      } else if (Peek() == '=') {
        out.op = FilterOperator::LessOrEqual;
        ++pos_;
      }
    } else if (c == '>') {
      ++pos_;
      out.op = FilterOperator::Greater;
      if (Peek() == '=') {
        out.op = FilterOperator::GreaterOrEqual;
        ++pos_;
      }
    } else if (c == '~') {
      out.op = FilterOperator::Like;
      ++pos_;
    } else if (c == '!') {
      ++pos_;
      if (Peek() == '=') {
        out.op = FilterOperator::NotEqual;
        ++pos_;
      } else if (Peek() == '~') {
        out.op = FilterOperator::NotLike;
        ++pos_;
      } else if (KeywordAt("in")) {
        pos_ += 2;
        return ReadList(FilterOperator::NotInList, out);
      } else {
        return Fail(kIncorrectExpression);
      }
    } else if (KeywordAt("like")) {
      out.op = FilterOperator::Like;
      pos_ += 4;
    } else if (KeywordAt("in")) {
      pos_ += 2;
      // A list brings its own closing checks, so it returns here and does not pass through
      // ReadOperand.
      return ReadList(FilterOperator::InList, out);
    } else if (KeywordAt("not")) {
      // NOT has to be followed by LIKE, IN or NULL. "Notes" does not get here, because the word
      // goes on after "not"; it is read as plain text.
      pos_ += 3;
      SkipBlanks();
      if (KeywordAt("like")) {
        out.op = FilterOperator::NotLike;
        pos_ += 4;
      } else if (KeywordAt("in")) {
        pos_ += 2;
        return ReadList(FilterOperator::NotInList, out);
      } else if (KeywordAt("null")) {
        out.op = FilterOperator::IsNotNull;
        pos_ += 4;
        return ReadEnd();
      } else {
        return Fail(kIncorrectExpression);
      }
    } else {
      // Text without an operator is a like pattern. The flag keeps it apart from a written LIKE: a
      // bare "null" means is-null, whereas "like null" is refused.
      hasOperator = false;
      out.op = FilterOperator::Like;
    }
    return ReadOperand(hasOperator, out);
  }

  bool ReadOperand(bool hasOperator, FilterCondition& out) {
    SkipBlanks();
    // An operator needs an operand, so "=" alone fails; an empty value is written as "=''".
    if (hasOperator && (AtEnd() || ConnectorAt())) return Fail(kIncorrectExpression);
    if (KeywordAt("null")) {
      // NULL fits only with no operator, with equal or with not-equal; ">null" is refused.
      if (!hasOperator || out.op == FilterOperator::Equal) out.op = FilterOperator::IsNull;
      else if (out.op == FilterOperator::NotEqual) out.op = FilterOperator::IsNotNull;
      else return Fail(kUnexpectedBeforeNull);
      pos_ += 4;
      return ReadEnd();
    }
    if (hasOperator && IsOperatorChar(Peek())) return Fail(kUnexpectedAfterOperator);
    if (Peek() == '\'') return ReadQuoted(out.value) && ReadEnd();
    return ReadUnquoted(out.value);
  }

  // After a finished operand only the end or a connector may follow.
  bool ReadEnd() {
    SkipBlanks();
    // Refuses text left over after a closed operand, as in "'a' b".
    if (AtEnd() || ConnectorAt()) return true;
    return Fail(kUnexpectedAfterOperator);
  }

  // From an opening quote to its closing one; a doubled quote is one quote.
  bool ReadQuoted(text::Text& value) {
    ++pos_;
    std::size_t runStart = pos_;
    while (!AtEnd()) {
      if (Peek() == '\'') {
        // Copies the stretch since the last quote in one piece. For 'it''s' that is "it", then a
        // single quote from the doubled pair, then "s".
        value.append(s_, runStart, pos_ - runStart);
        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
          value.push_back('\'');
          pos_ += 2;
          runStart = pos_;
          continue;
        }
        ++pos_;
        return true;
      }
      Next();
    }
    // The text ended before a closing quote was found.
    return Fail(kQuoteIsAbsent);
  }

  // Up to a connector or the end, trailing blanks dropped.
  bool ReadUnquoted(text::Text& value) {
    std::size_t start = pos_, end = pos_;
    // Starts as true because the operand begins a word. After that, AND, OR and NULL count only
    // behind a blank, so "brand" and "x-and" stay whole.
    bool afterBlank = true;
    while (!AtEnd()) {
      char c = Peek();
      if (c == '&' || c == '|') break;
      if (afterBlank && (KeywordAt("and") || KeywordAt("or"))) break;
      // NULL after other text is refused and not taken as part of the value; a value such as "a
      // null" has to be quoted.
      if (afterBlank && KeywordAt("null")) return Fail(kUnexpectedBeforeNull);
      afterBlank = IsBlank(c);
      Next();
      // `end` moves only past non-blank characters, so "abc  & d" gives "abc" while blanks inside
      // the value are kept.
      if (!afterBlank) end = pos_;
    }
    value.assign(s_, start, end - start);
    return true;
  }

  bool ReadList(FilterOperator op, FilterCondition& out) {
    out.op = op;
    SkipBlanks();
    if (Peek() != '(') return Fail(kParenExpected);
    ++pos_;
    // Each round reads one item and the sign after it: a comma goes on, a closing parenthesis ends
    // the list.
    for (;;) {
      SkipBlanks();
      text::Text item;
      if (Peek() == '\'') {
        if (!ReadQuoted(item)) return false;
        SkipBlanks();
      } else {
        std::size_t start = pos_, end = pos_;
        // Inside a list only a comma or a closing parenthesis ends an unquoted item, so "in(a & b,
        // c)" holds the items "a & b" and "c".
        while (!AtEnd() && Peek() != ',' && Peek() != ')') {
          bool blank = IsBlank(Peek());
          Next();
          if (!blank) end = pos_;
        }
        // Refuses a missing item, as in "in()" or "in(a,)"; an empty item has to be written as ''.
        if (end == start) return Fail(kErrorInExpression);
        item.assign(s_, start, end - start);
      }
      out.items.push_back(std::move(item));
      if (Peek() == ',') {
        ++pos_;
      } else if (Peek() == ')') {
        ++pos_;
        return ReadEnd();
      } else {
        // Reached when the text ends before the closing parenthesis or when something other than a
        // comma follows a quoted item.
        return Fail(kErrorInExpression);
      }
    }
  }

  std::string_view s_;
  // Byte offset into s_, moved only forwards and kept on character starts.
  std::size_t pos_ = 0;
  std::string_view error_;
};

}  // namespace

ParsedFilterCell ParseFilterCell(std::string_view cellText) { return CellReader(cellText).Read(); }

}  // namespace editor
