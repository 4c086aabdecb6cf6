#include "editor/table/table_file_writer.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "editor/table/row_prefetch.h"
#include "platform/files.h"
#include "platform/ordered_work.h"

namespace editor {
namespace {

// Attributes go on a new line once the line holds more than this many bytes
// (ADO's files break lines of 108 bytes and keep lines of 104).
constexpr std::size_t kWrapAfter = 105;

const std::array<const char*, 256>& Escapes() {
  static const std::array<const char*, 256> table = [] {
    std::array<const char*, 256> t{};
    t['&'] = "&#x26;";
    t['<'] = "&#x3c;";
    t['>'] = "&#x3e;";
    t['\''] = "&#x27;";
    t['"'] = "&#x22;";
    t['\t'] = "&#x9;";
    t['\r'] = "&#xD;";
    t['\n'] = "&#xA;";
    return t;
  }();
  return table;
}

void AppendEscaped(std::string& out, std::string_view value) {
  const auto& escapes = Escapes();
  std::size_t run = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char* escape = escapes[static_cast<unsigned char>(value[i])];
    if (escape == nullptr) continue;
    out.append(value.data() + run, i - run);
    out.append(escape);
    run = i + 1;
  }
  out.append(value.data() + run, value.size() - run);
}

// One element's start tag, breaking lines between attributes like ADO.
class StartTag {
 public:
  // `continuation`: the indent of the lines an attribute continues on.
  StartTag(std::string& out, std::string_view indent, std::string_view name,
           std::string_view continuation = "\t\t\t")
      : out_(out), continuation_(continuation) {
    lineStart_ = out_.size();
    out_.append(indent);
    out_.push_back('<');
    out_.append(name);
  }

  void Attribute(std::string_view name, std::string_view value) {
    if (!first_ && out_.size() - lineStart_ > kWrapAfter) {
      out_.append("\r\n");
      lineStart_ = out_.size();
      out_.append(continuation_);
    }
    first_ = false;
    out_.push_back(' ');
    out_.append(name);
    out_.append("='");
    AppendEscaped(out_, value);
    out_.push_back('\'');
  }

  void Close(std::string_view end) {
    out_.append(end);
    out_.append("\r\n");
  }

 private:
  std::string& out_;
  std::string_view continuation_;
  std::size_t lineStart_;
  bool first_ = true;
};

bool IsPlainXmlName(std::string_view name) {
  if (name.empty() || name.starts_with("xmlns")) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!letter(name[0])) return false;
  return std::all_of(name.begin(), name.end(),
                     [&](char c) { return letter(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; });
}

// The attribute name each field's values go under in the rows: the one it was read
// with, else its own name, when that is a plain XML name not taken before; else an
// alias no other field uses.
std::vector<std::string> AttributeNames(const FieldSet& fields) {
  std::vector<std::string> names(fields.Count());
  std::unordered_set<std::string> used;
  for (std::size_t i = 0; i < fields.Count(); ++i) {
    const std::string& name = fields[i].declared ? fields[i].declared->xmlName : fields[i].name;
    if (IsPlainXmlName(name) && used.insert(name).second) names[i] = name;
  }
  for (std::size_t i = 0; i < fields.Count(); ++i) {
    if (!names[i].empty()) continue;
    if (IsPlainXmlName(fields[i].name) && used.insert(fields[i].name).second) {
      names[i] = fields[i].name;
      continue;
    }
    std::string alias = "c" + std::to_string(i);
    while (!used.insert(alias).second) alias += "_";
    names[i] = alias;
  }
  return names;
}

void AppendDeclared(StartTag& tag, const std::vector<DeclaredAttribute>& attributes) {
  for (const DeclaredAttribute& attribute : attributes) {
    tag.Attribute(attribute.prefix.empty() ? attribute.local : attribute.prefix + ":" + attribute.local,
                  attribute.value);
  }
}

// A field declared as a table file held it.
void AppendDeclaredField(std::string& out, const FieldDef& field, const std::string& name, std::size_t number) {
  const FieldDeclaration& declared = *field.declared;
  StartTag type(out, "\t\t", "s:AttributeType");
  type.Attribute("name", name);
  if (name != field.name) type.Attribute("rs:name", field.name);
  type.Attribute("rs:number", std::to_string(number));
  AppendDeclared(type, declared.type);
  if (!declared.hasDatatype) {
    type.Close("/>");
    return;
  }
  type.Close(">");
  StartTag datatype(out, "\t\t\t", "s:datatype", "\t\t\t");
  AppendDeclared(datatype, declared.datatype);
  datatype.Close("/>");
  out.append("\t\t</s:AttributeType>\r\n");
}

// Everything before the first row: the schema and the start of the data.
std::string Head(const FieldSet& fields, const std::vector<std::string>& names, bool hasRows) {
  std::string out;
  out.append(
      "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882'\r\n"
      "\txmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882'\r\n"
      "\txmlns:rs='urn:schemas-microsoft-com:rowset'\r\n"
      "\txmlns:z='#RowsetSchema'>\r\n"
      "<s:Schema id='RowsetSchema'>\r\n"
      "\t<s:ElementType name='row' content='eltOnly' rs:updatable='true'>\r\n");
  for (std::size_t i = 0; i < fields.Count(); ++i) {
    if (fields[i].declared) {
      AppendDeclaredField(out, fields[i], names[i], i + 1);
      continue;
    }
    StartTag type(out, "\t\t", "s:AttributeType");
    type.Attribute("name", names[i]);
    if (names[i] != fields[i].name) type.Attribute("rs:name", fields[i].name);
    type.Attribute("rs:number", std::to_string(i + 1));
    type.Attribute("rs:nullable", "true");
    type.Attribute("rs:write", "true");
    type.Close(">");
    StartTag datatype(out, "\t\t\t", "s:datatype");
    datatype.Attribute("dt:type", "string");
    datatype.Attribute("rs:dbtype", "str");
    if (fields[i].width != kUnlimited) datatype.Attribute("dt:maxLength", std::to_string(fields[i].width));
    datatype.Attribute("rs:precision", "0");
    datatype.Close("/>");
    out.append("\t\t</s:AttributeType>\r\n");
  }
  out.append(
      "\t\t<s:extends type='rs:rowbase'/>\r\n"
      "\t</s:ElementType>\r\n"
      "</s:Schema>\r\n"
      "<rs:data>\r\n");
  if (hasRows) out.append("\t<rs:insert>\r\n");
  return out;
}

std::string_view Tail(bool hasRows) {
  return hasRows ? "\t</rs:insert>\r\n</rs:data>\r\n</xml>" : "</rs:data>\r\n</xml>";
}

// Appends one z:row element per row of `order`. Each starts a line of its own, so
// that rows formatted apart join into the same text.
void AppendRows(std::string& out, const std::vector<std::string>& names, const RowStore& rows,
                std::span<const RowId> order) {
  std::vector<FieldValue> values(names.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    PrefetchAhead(rows, i, order.size(), [&](std::size_t k) { return order[k]; });
    RowId row = order[i];
    StartTag tag(out, "\t\t", "z:row");
    rows.GetAll(row, values);
    for (std::size_t f = 0; f < names.size(); ++f) {
      if (values[f]) tag.Attribute(names[f], *values[f]);
    }
    tag.Close("/>");
  }
}

// Rows are formatted a piece at a time on worker threads: pieces of up to 1024
// rows, and at least 64 pieces where that leaves 256 rows or more in each, so that
// a small table is spread over the workers too.
std::size_t RowsPerPiece(std::size_t rows) { return std::clamp<std::size_t>(rows / 64, 256, 1024); }

}  // namespace

std::string FormatTableFile(const FieldSet& fields, const RowStore& rows, std::span<const RowId> order) {
  std::vector<std::string> names = AttributeNames(fields);
  std::string out = Head(fields, names, !order.empty());
  out.reserve(out.size() + 64 + rows.TextBytes() + rows.TextBytes() / 16 + order.size() * (20 + 16 * fields.Count()));
  AppendRows(out, names, rows, order);
  out.append(Tail(!order.empty()));
  return out;
}

void WriteTableFile(const std::string& path, const FieldSet& fields, const RowStore& rows,
                    std::span<const RowId> order) {
  std::vector<std::string> names = AttributeNames(fields);
  platform::AtomicFileWriter file(path);
  file.Write(Head(fields, names, !order.empty()));
  const std::size_t perPiece = RowsPerPiece(order.size());
  std::size_t pieces = (order.size() + perPiece - 1) / perPiece;
  std::size_t workers = platform::OrderedWorkers(pieces);
  std::vector<std::string> formatted(platform::OrderedSlots(workers));
  platform::RunInOrder(
      pieces, workers, formatted.size(),
      [&](std::size_t slot, std::size_t piece) {
        std::string& out = formatted[slot];
        out.clear();
        std::span<const RowId> part = order.subspan(piece * perPiece);
        AppendRows(out, names, rows, part.first(std::min(perPiece, part.size())));
      },
      [&](std::size_t slot, std::size_t) { file.Write(formatted[slot]); });
  file.Write(Tail(!order.empty()));
  file.Commit();
}

}  // namespace editor
