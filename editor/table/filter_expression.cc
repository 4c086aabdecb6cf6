/*
 * Turns a filter text into a flat list of nodes and tests rows against it. Parser descends from OR
 * through AND to single conditions and appends each joining node after its operands, so the last
 * node is the root, where Matches starts; a blank text leaves no nodes and lets every row through.
 * Filter values are folded while parsing and row values while matching, both by DecodeFolded, so
 * the two sides compare without regard to letter case.
 */
#include "editor/table/filter_expression.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "editor/table/like_pattern.h"
#include "editor/table/stored_text.h"
#include "platform/failures.h"
#include "text/code_page.h"

namespace editor {

enum class NodeKind { Or, And, Not, Compare, Like, In, IsNull, IsNotNull };
enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

// One node of the parsed filter; `kind` decides which members count. Operands are indices into the
// node list rather than pointers, since the list may move its nodes as it grows.
struct FilterExpression::Node {
  NodeKind kind = NodeKind::Or;
  std::vector<std::size_t> operands;  // node indices, for Or, And and Not
  std::size_t field = 0;
  CompareOp op = CompareOp::Equal;
  std::u32string value;  // case-folded; for Like with the wildcard markers below
  std::unique_ptr<LikePattern> like;  // Like: the value compiled
  std::vector<std::u32string> items;  // In: the values of "[F] = 'v' OR ...", folded and sorted
};

namespace {

using Node = FilterExpression::Node;

Node Branch(NodeKind kind, std::vector<std::size_t> operands) {
  Node node;
  node.kind = kind;
  node.operands = std::move(operands);
  return node;
}

Node Leaf(NodeKind kind, std::size_t field) {
  Node node;
  node.kind = kind;
  node.field = field;
  return node;
}

constexpr char32_t kAnyRun = LikePattern::kAnyRun;  // "%" or "*"
constexpr char32_t kAnyOne = LikePattern::kAnyOne;  // "_"

// Simple case folding for the letters of the scripts the resource files use.
char32_t FoldCase(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  // U+00D7, the multiplication sign, lies among the capitals and must stay as it is.
  if (c < 0x100) return c >= 0xC0 && c <= 0xDE && c != 0xD7 ? c + 32 : c;
  // Capitals and small letters alternate here. Mostly the capital is even (0x100 becomes 0x101),
  // but from 0x139 to 0x148 and from 0x179 to 0x17E it is odd (0x141 becomes 0x142). Letters
  // outside such pairs are taken out first, or 0x178 would become 0x179, another letter.
  if (c < 0x180) {
    if (c == 0x130) return 'i';
    if (c == 0x178) return 0xFF;
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    return (c & 1) ? c : c + 1;
  }
  if (c >= 0x370 && c < 0x400) {
    // The accented capitals lie at uneven distances from their small letters: 0x388 + 37 = 0x3AD,
    // but 0x38E + 63 = 0x3CD.
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
    // Final sigma folds to the ordinary one, so a word matches whichever form it is spelled with.
    if (c == 0x3C2) return 0x3C3;
    return c;
  }
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// Standard UTF-8 -> folded code points; a byte that starts no valid sequence gives U+FFFD.
void DecodeFolded(std::string_view bytes, std::u32string& out) {
  out.clear();
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size(), i = 0;
  // Tests the bound before the byte, so a sequence cut short at the end is not read past it.
  auto cont = [&](std::size_t k) { return k < n && (p[k] & 0xC0) == 0x80; };
  while (i < n) {
    unsigned char b = p[i];
    char32_t c;
    if (b < 0x80) {
      c = b;
      i += 1;
    } else if (b >= 0xC2 && b <= 0xDF && cont(i + 1)) {
      c = ((b & 0x1Fu) << 6) | (p[i + 1] & 0x3Fu);
      i += 2;
    } else if (b >= 0xE0 && b <= 0xEF && cont(i + 1) && cont(i + 2)) {
      c = ((b & 0x0Fu) << 12) | ((p[i + 1] & 0x3Fu) << 6) | (p[i + 2] & 0x3Fu);
      i += 3;
    } else if (b >= 0xF0 && b <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      c = ((b & 0x07u) << 18) | ((p[i + 1] & 0x3Fu) << 12) | ((p[i + 2] & 0x3Fu) << 6) | (p[i + 3] & 0x3Fu);
      i += 4;
    } else {
      // Only one byte is passed over, so decoding picks up at the next one: E2 82 at the end of
      // the text gives two U+FFFD.
      c = 0xFFFD;
      i += 1;
    }
    out.push_back(FoldCase(c));
  }
}

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

class Parser {
 public:
  Parser(std::string_view text, const FieldSet& fields, std::vector<Node>& nodes)
      : text_(text), fields_(fields), nodes_(nodes) {}

  void ParseAll() {
    SkipBlanks();
    if (AtEnd()) return;
    ParseOr();
    SkipBlanks();
    if (!AtEnd()) Fail(pos_, "AND or OR is expected");
  }

 private:
  [[noreturn]] void Fail(std::size_t at, const std::string& what) const {
    // `at` counts bytes from 0, the message from 1: in "[Original] 'x'" the missing operator is
    // reported at position 12.
    throw platform::EOleException("The filter cannot be read at position " + std::to_string(at + 1) + ": " + what);
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text_[pos_])) ++pos_;
  }

  // True, and the keyword consumed, when the next word is `word` in any case.
  bool TakeKeyword(std::string_view word) {
    SkipBlanks();
    std::size_t end = pos_;
    while (end < text_.size() && IsNameChar(text_[end])) ++end;
    // The whole word is compared, so "ORDER" is not taken for OR. On false, only the blanks before
    // the word have been consumed.
    if (end - pos_ != word.size() || !SameFieldName(text_.substr(pos_, end - pos_), word)) return false;
    pos_ = end;
    return true;
  }

  bool TakeChar(char c) {
    SkipBlanks();
    if (AtEnd() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  std::size_t Add(Node node) {
    nodes_.push_back(std::move(node));
    return nodes_.size() - 1;
  }

  // A chain of terms joined by one keyword becomes one node, so that evaluation
  // goes only as deep as the brackets.
  std::size_t ParseOr() {
    std::size_t first = ParseAnd();
    if (!TakeKeyword("OR")) return first;
    Node node = Branch(NodeKind::Or, {first});
    do {
      node.operands.push_back(ParseAnd());
    } while (TakeKeyword("OR"));
    GatherEqualities(node);
    // All terms were equalities on one field: the In node replaces the chain, and as it was added
    // last it can still serve as the root.
    if (node.operands.size() == 1) return node.operands[0];
    return Add(std::move(node));
  }

  // "[F] = 'a' OR [F] = 'b' OR ..." (what the filter row writes for "in (a, b, ...)")
  // becomes one In node per field, which decodes the row's value once and looks it
  // up among the sorted values, instead of decoding and comparing it once per item.
  void GatherEqualities(Node& chain) {
    // `kept` becomes the new operand list; inOf holds, per field, the index of its In node. In
    // "[ResID] = 'b' OR [Original] LIKE 'x*' OR [ResID] = 'a'" the operands 0, 1, 2 become 3, 1,
    // and node 3 holds a and b.
    std::vector<std::size_t> kept, inOf(fields_.Count(), kNone);
    for (std::size_t operand : chain.operands) {
      if (nodes_[operand].kind != NodeKind::Compare || nodes_[operand].op != CompareOp::Equal) {
        kept.push_back(operand);
        continue;
      }
      const std::size_t field = nodes_[operand].field;
      if (inOf[field] == kNone) {
        inOf[field] = Add(Leaf(NodeKind::In, field));  // may move the nodes: no references across it
        kept.push_back(inOf[field]);
      }
      // The old Compare node stays in the list without its value; the chain no longer refers to
      // it.
      nodes_[inOf[field]].items.push_back(std::move(nodes_[operand].value));
    }
    for (std::size_t operand : kept) {
      std::vector<std::u32string>& items = nodes_[operand].items;
      // Matches looks the items up by binary search, which gives wrong answers on an unsorted
      // list.
      std::sort(items.begin(), items.end());
    }
    chain.operands = std::move(kept);
  }
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // AND binds tighter than OR because ParseOr takes its terms from here: "a OR b AND c" reads as
  // "a OR (b AND c)".
  std::size_t ParseAnd() {
    std::size_t first = ParseFactor();
    if (!TakeKeyword("AND")) return first;
    Node node = Branch(NodeKind::And, {first});
    do {
      node.operands.push_back(ParseFactor());
    } while (TakeKeyword("AND"));
    return Add(std::move(node));
  }

  std::size_t ParseBracketed(std::size_t open) {
    // Plain brackets and those after NOT count alike. The 101st one open at the same time fails,
    // which bounds the recursion both here and in Matches.
    if (++depth_ > kMaxDepth) Fail(open, "brackets are nested too deeply");
    std::size_t inner = ParseOr();
    if (!TakeChar(')')) Fail(pos_, "')' is expected");
    --depth_;
    return inner;
  }

  std::size_t ParseFactor() {
    SkipBlanks();
    std::size_t start = pos_;
    if (TakeChar('(')) return ParseBracketed(start);
    // A field called NOT has to be written "[NOT]", since the bare word is taken as the keyword
    // here.
    if (TakeKeyword("NOT")) {
      SkipBlanks();
      std::size_t open = pos_;
      if (!TakeChar('(')) Fail(pos_, "'(' is expected after NOT");
      std::size_t inner = ParseBracketed(open);
      return Add(Branch(NodeKind::Not, {inner}));
    }
    return ParseCondition();
  }

  std::size_t ParseField() {
    SkipBlanks();
    std::size_t start = pos_;
    std::string_view name;
    if (!AtEnd() && text_[pos_] == '[') {
      // The search moves by whole characters, since in a double-byte code page the second byte of
      // a character can equal ']'.
      std::size_t end = pos_ + 1;
      while (end < text_.size() && text_[end] != ']') end += text::CharLengthAt(text_, end);
      if (end >= text_.size()) Fail(start, "the closing bracket is missing");
      name = text_.substr(pos_ + 1, end - pos_ - 1);
      pos_ = end + 1;
    } else {
      std::size_t end = pos_;
      while (end < text_.size() && IsNameChar(text_[end])) ++end;
      if (end == pos_ || !IsNameStart(text_[pos_])) Fail(start, "a field name is expected");
      name = text_.substr(pos_, end - pos_);
      pos_ = end;
    }
    if (name.empty()) Fail(start, "a field name is expected");
    // The filter text is in the process's code page while field names are held as UTF-8, hence the
    // conversion.
    std::optional<std::size_t> field = fields_.Find(TextToStored(name));
    if (!field) Fail(start, "there is no field named '" + std::string(name) + "'");
    return *field;
  }

  std::u32string ParseValue() {
    SkipBlanks();
    if (AtEnd() || text_[pos_] != '\'') Fail(pos_, "a value in single quotes is expected");
    std::size_t start = pos_;
    std::string value;
    std::size_t at = pos_ + 1;
    while (true) {
      if (at >= text_.size()) Fail(start, "the closing quote is missing");
      // Two quotes inside a value stand for one: 'it''s' gives it's, while '' alone gives the
      // empty value.
      if (text_[at] == '\'') {
        if (at + 1 < text_.size() && text_[at + 1] == '\'') {
          value.push_back('\'');
          at += 2;
          continue;
        }
        break;
      }
      std::size_t length = text::CharLengthAt(text_, at);
      value.append(text_.substr(at, length));
      at += length;
    }
    pos_ = at + 1;
    std::u32string folded;
    DecodeFolded(TextToStored(value), folded);
    return folded;
  }

  std::size_t ParseCondition() {
    std::size_t field = ParseField();
    if (TakeKeyword("LIKE")) {
      Node node = Leaf(NodeKind::Like, field);
      node.value = ParseValue();  // marks wildcards below; folded texts hold no such code points
      for (char32_t& c : node.value) {
        if (c == '%' || c == '*') {
          c = kAnyRun;
        } else if (c == '_') {
          c = kAnyOne;
        }
      }
      // The pattern is built only once the markers are in place: 'ab*' is compiled as a, b,
      // kAnyRun.
      node.like = std::make_unique<LikePattern>(node.value);
      return Add(std::move(node));
    }
    if (TakeKeyword("IS")) {
      bool negated = TakeKeyword("NOT");
      if (!TakeKeyword("NULL")) Fail(pos_, negated ? "NULL is expected after IS NOT" : "NULL is expected after IS");
      Node node = Leaf(negated ? NodeKind::IsNotNull : NodeKind::IsNull, field);
      return Add(std::move(node));
    }
    SkipBlanks();
    std::string_view rest = text_.substr(pos_);
    // Two-character operators first, so that "<=" is not read as "<".
    static constexpr std::pair<std::string_view, CompareOp> kOperators[] = {
        {"<>", CompareOp::NotEqual}, {"<=", CompareOp::LessEqual}, {">=", CompareOp::GreaterEqual},
        {"=", CompareOp::Equal},     {"<", CompareOp::Less},       {">", CompareOp::Greater},
    };
    const auto* found = std::find_if(std::begin(kOperators), std::end(kOperators),
                                     [&](const auto& entry) { return rest.starts_with(entry.first); });
    if (found == std::end(kOperators)) Fail(pos_, "an operator is expected (=, <>, <, <=, >, >=, LIKE or IS)");
    CompareOp op = found->second;
    pos_ += found->first.size();
    Node node = Leaf(NodeKind::Compare, field);
    node.op = op;
    node.value = ParseValue();
    return Add(std::move(node));
  }

  std::string_view text_;
  const FieldSet& fields_;
  static constexpr int kMaxDepth = 100;

  std::vector<Node>& nodes_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

// Defined here, where Node is complete, as the vector of nodes needs. A Node owns its LikePattern
// through unique_ptr, so an expression can be moved but not copied.
FilterExpression::FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression&&) noexcept = default;
FilterExpression& FilterExpression::operator=(FilterExpression&&) noexcept = default;
FilterExpression::~FilterExpression() = default;

FilterExpression FilterExpression::Parse(std::string_view text, const FieldSet& fields) {
  FilterExpression expression;
  Parser(text, fields, expression.nodes_).ParseAll();
  return expression;
}

bool FilterExpression::LetsAllThrough() const { return nodes_.empty(); }

bool FilterExpression::Matches(const RowStore& rows, RowId row) const {
  if (nodes_.empty()) return true;
  // Evaluates node `index`; the recursion goes as deep as the brackets, which the
  // parser limits.
  auto evaluate = [&](auto& self, std::size_t index) -> bool {
    const Node& node = nodes_[index];
    switch (node.kind) {
      case NodeKind::Or:
        // Stops at the first operand that holds, so the values of later ones are not decoded.
        return std::any_of(node.operands.begin(), node.operands.end(), [&](std::size_t i) { return self(self, i); });
      case NodeKind::And:
        return std::all_of(node.operands.begin(), node.operands.end(), [&](std::size_t i) { return self(self, i); });
      case NodeKind::Not:
        // There is no third, unknown result: a null value fails the inner comparison, so NOT ([F]
        // = 'a') lets a null row through while [F] <> 'a' does not.
        return !self(self, node.operands[0]);
      case NodeKind::IsNull:
        return !rows.Get(row, node.field).has_value();
      case NodeKind::IsNotNull:
        return rows.Get(row, node.field).has_value();
      case NodeKind::Like:
      case NodeKind::In:
      case NodeKind::Compare: {
        FieldValue value = rows.Get(row, node.field);
        if (!value) return false;
        // Each condition overwrites scratch_, which works because it is done with it before the
        // next one is evaluated.
        DecodeFolded(*value, scratch_);
        if (node.kind == NodeKind::Like) return node.like->Matches(scratch_);
        if (node.kind == NodeKind::In) return std::binary_search(node.items.begin(), node.items.end(), scratch_);
        // The order is that of folded code points, not of numbers or a language's alphabet: "10"
        // is less than "9".
        int order = scratch_.compare(node.value);
        switch (node.op) {
          case CompareOp::Equal:
            return order == 0;
          case CompareOp::NotEqual:
            return order != 0;
          case CompareOp::Less:
            return order < 0;
          case CompareOp::LessEqual:
            return order <= 0;
          case CompareOp::Greater:
            return order > 0;
          case CompareOp::GreaterEqual:
            return order >= 0;
        }
      }
    }
    return false;
  };
  return evaluate(evaluate, nodes_.size() - 1);
}

}  // namespace editor
