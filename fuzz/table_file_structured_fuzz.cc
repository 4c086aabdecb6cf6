// The table file reader on record sets built from the fuzzer's bytes: the bytes
// choose a schema (fields of several types declared in the row's element type or
// apart and referred to, with aliases, any namespace prefixes and either quote),
// rows in every container ADO writes (plain, inserts, updates over their original
// with rs:forcenull, deletes), values in every spelling (raw, named and numeric
// references, raw control characters and NULs, line breaks, bin.hex wrapped over
// lines) and the text's encoding (UTF-8 with or without a mark, UTF-16 either way,
// with or without a mark, ISO-8859-1 declared).
//
// Checked: the reader gives exactly the fields and rows built, read from memory and
// from a file in small blocks alike; saving them and reading that again gives the
// same fields, declarations and rows.
#include <fuzzer/FuzzedDataProvider.h>
#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "editor/table/table_file_reader.h"
#include "editor/table/table_file_writer.h"
#include "fuzz_check.h"
#include "platform/failures.h"
#include "text/utf8.h"

namespace {

using Value = std::optional<std::string>;  // UTF-8; nullopt is null
using Row = std::vector<Value>;

enum class Type { Str, WideStr, Int, BinHex };

struct Field {
  std::string xmlName, name;  // name: the alias when there is one
  Type type;
  std::size_t width;
  bool onType;  // the type sits on the s:AttributeType, with no s:datatype
};

struct Prefixes {
  std::string s, dt, rs, z;
  char quote;
};

const char* kPrefixPool[] = {"s", "dt", "rs", "z", "a", "b_1", "x.y"};

std::string Pick(FuzzedDataProvider& in, std::initializer_list<const char*> choices) {
  return *(choices.begin() + in.ConsumeIntegralInRange<std::size_t>(0, choices.size() - 1));
}

// Escapes what the quote and markup need, and spells the rest as the bytes choose.
class Spelling {
 public:
  Spelling(FuzzedDataProvider& in, char quote) : in_(in), quote_(quote) {}

  void Append(std::string& out, char32_t c) {
    bool mustEscape = c == static_cast<char32_t>(quote_) || c == '&' || c == '<';
    int how = c == 0 ? 0 : in_.ConsumeIntegralInRange(0, mustEscape ? 2 : 4);
    if (mustEscape && how == 0) how = 1;
    switch (how) {
      case 1:
        out += "&#x" + Hex(c) + ";";
        return;
      case 2:
        if (const char* named = Named(c)) {
          out += named;
        } else {
          out += "&#" + std::to_string(static_cast<unsigned long>(c)) + ";";
        }
        return;
      default:
        text::AppendUtf8(out, c);
    }
  }

 private:
  static std::string Hex(char32_t c) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    do {
      hex.insert(hex.begin(), digits[c & 15]);
      c >>= 4;
    } while (c != 0);
    return hex;
  }
  static const char* Named(char32_t c) {
    switch (c) {
      case '<': return "&lt;";
      case '>': return "&gt;";
      case '&': return "&amp;";
      case '\'': return "&apos;";
      case '"': return "&quot;";
      default: return nullptr;
    }
  }

  FuzzedDataProvider& in_;
  char quote_;
};

// A character for a text value: printable ASCII mostly, then the characters that
// need care.
char32_t TextCharacter(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 9)) {
    case 0: return in.ConsumeIntegralInRange<char32_t>(0, 0x1F);  // controls, NUL, tab and line breaks
    case 1: return Pick(in, {"&", "<", ">", "'", "\""})[0];
    case 2: return in.ConsumeIntegralInRange<char32_t>(0x80, 0xD7FF);
    case 3: return in.ConsumeIntegralInRange<char32_t>(0xE000, 0xFFFF);  // the noncharacters U+FDD0.. too
    case 4: return in.ConsumeIntegralInRange<char32_t>(0x10000, 0x10FFFF);
    default: return in.ConsumeIntegralInRange<char32_t>(0x20, 0x7E);
  }
}

// A value of `field`: what the table should hold, and its spelling in the file.
std::string MakeValue(FuzzedDataProvider& in, const Field& field, char quote, std::string& spelled) {
  std::string held;
  std::size_t length = in.ConsumeIntegralInRange<std::size_t>(0, 24);
  Spelling spelling(in, quote);
  switch (field.type) {
    case Type::Int:
      for (std::size_t i = 0; i < length % 10 + 1; ++i) held.push_back(static_cast<char>('0' + in.ConsumeIntegralInRange(0, 9)));
      spelled = held;
      break;
    case Type::BinHex:
      for (std::size_t i = 0; i < 2 * length; ++i) {
        char digit = "0123456789abcdefABCDEF"[in.ConsumeIntegralInRange(0, 21)];
        held.push_back(digit);
        spelled.push_back(digit);
        // ADO wraps long values over lines; the white space carries nothing.
        if (in.ConsumeIntegralInRange(0, 7) == 0) spelled += Pick(in, {"\r\n\t\t", " ", "\t", "\n"});
      }
      break;
    default:
      for (std::size_t i = 0; i < length; ++i) {
        char32_t c = TextCharacter(in);
        text::AppendUtf8(held, c);
        spelling.Append(spelled, c);
      }
  }
  return held;
}

std::string Attribute(const std::string& name, const std::string& spelledValue, char quote) {
  return " " + name + "=" + quote + spelledValue + quote;
}

// A plain text in an attribute: the quote and markup escaped.
std::string Escaped(const std::string& utf8, char quote) {
  std::string out;
  for (char c : utf8) {
    if (c == quote || c == '&' || c == '<') {
      out += "&#" + std::to_string(static_cast<unsigned char>(c)) + ";";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

struct Built {
  std::string text;  // UTF-8
  std::vector<Field> fields;
  std::vector<Row> rows;
};

std::string FieldDeclaration(FuzzedDataProvider& in, const Field& field, std::size_t number, const Prefixes& p) {
  const char q = p.quote;
  std::string out = "<" + p.s + ":AttributeType" + Attribute("name", field.xmlName, q);
  if (field.name != field.xmlName) out += Attribute(p.rs + ":name", Escaped(field.name, q), q);
  if (in.ConsumeBool()) out += Attribute(p.rs + ":number", std::to_string(number), q);
  out += Attribute(p.rs + ":nullable", "true", q);
  std::string type;
  switch (field.type) {
    case Type::Str:
      type = Attribute(p.dt + ":type", "string", q) + Attribute(p.rs + ":dbtype", "str", q) +
             Attribute(p.dt + ":maxLength", std::to_string(field.width), q);
      break;
    case Type::WideStr:
      type = Attribute(p.dt + ":type", "string", q) + Attribute(p.dt + ":maxLength", "80", q);
      break;
    case Type::Int:
      type = Attribute(p.dt + ":type", "int", q) + Attribute(p.rs + ":fixedlength", "true", q);
      break;
    case Type::BinHex:
      type = Attribute(p.dt + ":type", "bin.hex", q) + Attribute(p.dt + ":maxLength", "64", q);
      break;
  }
  if (field.onType) return out + type + "/>\r\n";
  return out + ">\r\n\t<" + p.s + ":datatype" + type + Attribute(p.rs + ":maybenull", "false", q) + "/>\r\n</" + p.s +
         ":AttributeType>\r\n";
}

Built Build(FuzzedDataProvider& in) {
  Built built;
  Prefixes p;
  std::vector<std::string> used;
  for (std::string* prefix : {&p.s, &p.dt, &p.rs, &p.z}) {
    *prefix = kPrefixPool[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kPrefixPool) - 1)];
    while (std::find(used.begin(), used.end(), *prefix) != used.end()) *prefix += "_";
    used.push_back(*prefix);
  }
  p.quote = in.ConsumeBool() ? '\'' : '"';
  const char q = p.quote;
  const std::string id = in.ConsumeBool() ? "RowsetSchema" : "S" + std::to_string(in.ConsumeIntegral<std::uint8_t>());
  const std::string rowName = in.ConsumeBool() ? "row" : "r";

  std::size_t fieldCount = in.ConsumeIntegralInRange<std::size_t>(1, 6);
  for (std::size_t f = 0; f < fieldCount; ++f) {
    Field field;
    field.xmlName = in.ConsumeBool() ? "F" + std::to_string(f) : "c" + std::to_string(f) + "_x.y-" + std::to_string(f);
    field.name = field.xmlName;
    if (in.ConsumeIntegralInRange(0, 3) == 0) {
      field.name.clear();
      for (std::size_t i = in.ConsumeIntegralInRange<std::size_t>(1, 6); i > 0; --i) {
        char32_t c = TextCharacter(in);
        if (c == 0) c = ' ';
        text::AppendUtf8(field.name, c);
      }
    }
    field.type = static_cast<Type>(in.ConsumeIntegralInRange(0, 3));
    field.width = field.type == Type::Str ? in.ConsumeIntegralInRange<std::size_t>(1, 300) : editor::kUnlimited;
    field.onType = in.ConsumeIntegralInRange(0, 3) == 0;
    built.fields.push_back(field);
  }

  std::string& out = built.text;
  out = "<xml xmlns:" + p.s + "=" + q + "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882" + q + "\r\n\txmlns:" + p.dt + "=" +
        q + "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882" + q + "\r\n\txmlns:" + p.rs + "=" + q +
        "urn:schemas-microsoft-com:rowset" + q + "\r\n\txmlns:" + p.z + "=" + q + "#" + id + q + ">\r\n<" + p.s +
        ":Schema id=" + q + id + q + ">\r\n";
  // Declared apart and referred to, or in the row's element type, in number order.
  const bool byReference = in.ConsumeBool();
  std::string elementType = "<" + p.s + ":ElementType name=" + q + rowName + q + " content=" + q + "eltOnly" + q + ">\r\n";
  for (std::size_t f = 0; f < fieldCount; ++f) {
    std::string declaration = FieldDeclaration(in, built.fields[f], f + 1, p);
    if (byReference) {
      out += declaration;
      elementType += "<" + p.s + ":attribute type=" + q + built.fields[f].xmlName + q + "/>\r\n";
    } else {
      elementType += declaration;
    }
  }
  out += elementType + "<" + p.s + ":extends type=" + q + "rs:rowbase" + q + "/>\r\n</" + p.s + ":ElementType>\r\n</" +
         p.s + ":Schema>\r\n<" + p.rs + ":data>\r\n";

  // A row element: some fields given, in an order the bytes choose.
  auto rowElement = [&](Row& values, bool allowForceNull) {
    std::string element = "<" + p.z + ":" + rowName;
    std::vector<std::size_t> order(fieldCount);
    for (std::size_t f = 0; f < fieldCount; ++f) order[f] = f;
    if (in.ConsumeBool()) std::reverse(order.begin(), order.end());
    std::string forceNull;
    for (std::size_t f : order) {
      int what = in.ConsumeIntegralInRange(0, 4);
      if (what == 0) continue;  // omitted: null, or unchanged in an update
      if (what == 1 && allowForceNull) {
        forceNull += (forceNull.empty() ? "" : " ") + built.fields[f].xmlName;
        values[f] = std::nullopt;
        continue;
      }
      std::string spelled;
      values[f] = MakeValue(in, built.fields[f], q, spelled);
      element += (in.ConsumeIntegralInRange(0, 9) == 0 ? "\r\n\t\t\t" : "") + Attribute(built.fields[f].xmlName, spelled, q);
    }
    if (!forceNull.empty()) element += Attribute(p.rs + ":forcenull", forceNull, q);
    return element + "/>\r\n";
  };

  while (in.remaining_bytes() > 0 && built.rows.size() < 400) {
    int container = in.ConsumeIntegralInRange(0, 3);
    std::size_t count = in.ConsumeIntegralInRange<std::size_t>(1, in.ConsumeBool() ? 3 : 120);
    if (container == 2) {  // an update: the original, then the changes laid over it
      Row values(fieldCount);
      out += "\t<" + p.rs + ":update>\r\n\t\t<" + p.rs + ":original>\r\n\t\t\t" + rowElement(values, false) + "\t\t</" +
             p.rs + ":original>\r\n\t\t" + rowElement(values, true) + "\t</" + p.rs + ":update>\r\n";
      built.rows.push_back(values);
      continue;
    }
    const char* wrapper = container == 1 ? "insert" : container == 3 ? "delete" : nullptr;
    if (wrapper) out += "\t<" + p.rs + ":" + wrapper + ">\r\n";
    for (std::size_t i = 0; i < count; ++i) {  // on when the bytes run out: a run of empty rows
      Row values(fieldCount);
      out += "\t\t" + rowElement(values, false);
      if (container != 3) built.rows.push_back(values);  // deleted rows are no rows
    }
    if (wrapper) out += "\t</" + p.rs + ":" + wrapper + ">\r\n";
  }
  out += "</" + p.rs + ":data>\r\n</xml>";
  return built;
}

// The bytes of the text in the form the bytes chose.
// 0: UTF-8, 1: with its mark, 2 and 3: UTF-16 with a mark, little and big-endian,
// 4: UTF-16 without one, 5: ISO-8859-1 as its XML declaration names it (where
// every character has a byte there; UTF-8 otherwise).
std::string Encoded(const std::string& utf8, int form) {
  if (form == 1) return "\xEF\xBB\xBF" + utf8;
  if (form == 0) return utf8;
  std::u16string chars;
  text::DecodeUtf8(utf8, chars);
  if (form == 5) {
    std::string latin1 = "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n";
    for (char16_t c : chars) {
      if (c > 0xFF) return utf8;
      latin1.push_back(static_cast<char>(c));
    }
    return latin1;
  }
  bool bigEndian = form == 3;
  std::string bytes = form == 4 ? "" : bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : chars) {
    char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return bytes;
}

const fuzz::MemoryFile& TableFile() {
  static const fuzz::MemoryFile file("table_file_structured_fuzz");
  return file;
}

void CheckGives(const editor::TableFileContent& content, const Built& built) {
  FUZZ_CHECK(content.fields.Count() == built.fields.size());
  for (std::size_t f = 0; f < built.fields.size(); ++f) {
    FUZZ_CHECK(content.fields[f].name == built.fields[f].name);
    FUZZ_CHECK(content.fields[f].width == built.fields[f].width);
    FUZZ_CHECK(content.fields[f].declared != nullptr);
    FUZZ_CHECK(content.fields[f].declared->hasDatatype == !built.fields[f].onType);
  }
  FUZZ_CHECK(content.rows.LiveCount() == built.rows.size());
  for (editor::RowId row = 0; row < built.rows.size(); ++row) {
    for (std::size_t f = 0; f < built.fields.size(); ++f) {
      editor::FieldValue value = content.rows.Get(row, f);
      const Value& expected = built.rows[row][f];
      FUZZ_CHECK(value.has_value() == expected.has_value());
      if (expected) FUZZ_CHECK(*value == *expected);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const int form = in.ConsumeIntegralInRange(0, 5);
  const std::size_t block = 16 + in.ConsumeIntegralInRange<std::size_t>(0, 200);
  const Built built = Build(in);
  const std::string bytes = Encoded(built.text, form);

  editor::TableFileContent content;
  try {
    content = editor::ParseTableFile(bytes, "built.xml");
  } catch (const platform::Exception& failure) {
    std::fprintf(stderr, "refused: %s\n", failure.what());
    FUZZ_CHECK(false);
  }
  CheckGives(content, built);

  TableFile().Rewrite(bytes);
  CheckGives(editor::ReadTableFile(TableFile().Path(), block), built);

  std::vector<editor::RowId> order;
  for (editor::RowId row = 0; row < content.rows.SlotCount(); ++row) order.push_back(row);
  const editor::TableFileContent again =
      editor::ParseTableFile(editor::FormatTableFile(content.fields, content.rows, order), "saved.xml");
  CheckGives(again, built);
  for (std::size_t f = 0; f < built.fields.size(); ++f) {
    FUZZ_CHECK(again.fields[f].declared->type == content.fields[f].declared->type);
    FUZZ_CHECK(again.fields[f].declared->datatype == content.fields[f].declared->datatype);
  }
  return 0;
}
