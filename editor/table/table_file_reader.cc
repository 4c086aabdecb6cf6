#include "editor/table/table_file_reader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "editor/table/plain_rows.h"
#include "editor/table/row_runs.h"
#include "editor/table/stored_text.h"
#include "editor/table/table_file_bytes.h"
#include "editor/table/table_file_text.h"
#include "editor/table/xml_namespaces.h"
#include "platform/failures.h"
#include "platform/files.h"
#include "platform/ordered_work.h"
#include "text/utf8.h"

namespace editor {
namespace {

constexpr std::string_view kSchemaNs = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
constexpr std::string_view kTypeNs = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
constexpr std::string_view kRowsetNs = "urn:schemas-microsoft-com:rowset";

// ---- Runs of rows parsed apart ---------------------------------------------------

// Runs shorter than this stay in the main document; longer ones are read in
// pieces of 256 to 1024 rows, at least 64 pieces where the text is long enough
// (rows of a table file take some 160 bytes), so that the worker threads share
// the rows of a small table too.
constexpr std::size_t kMinRunRows = 64;
std::size_t RowsPerPiece(std::size_t textBytes) { return std::clamp<std::size_t>(textBytes / (64 * 160), 256, 1024); }

std::string Describe(const pugi::xml_parse_result& parsed) {
  std::string what = parsed.description();
  if (!what.empty()) what[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(what[0])));
  return what;
}

// ---- The reader ----------------------------------------------------------------

struct SchemaField {
  std::string xmlName;  // the attribute name rows use
  FieldDef def;
  std::optional<unsigned long> number;
};

class Reader {
 public:
  Reader(const TableText& text, std::string fileName, std::string placeholder, const RunlessText& main,
         const std::vector<RowRun>& runs)
      : text_(text),
        fileName_(std::move(fileName)),
        placeholder_(std::move(placeholder)),
        main_(main),
        runs_(runs) {}

  TableFileContent Read(pugi::xml_document& document) {
    pugi::xml_node root = document.document_element();
    if (!root) Fail(0, "the file holds no element");
    RefuseSecondRoot(document);
    ScopedElement rootScope(scope_, root);
    pugi::xml_node schema = Child(root, kSchemaNs, "Schema");
    if (!schema) Fail(root, "the root element <" + std::string(root.name()) + "> holds no s:Schema element");
    ReadSchema(schema);
    pugi::xml_node data = Child(root, kRowsetNs, "data");
    if (!data) Fail(root, "the root element holds no rs:data element");
    ScopedElement dataScope(scope_, data);
    ReadData(data);
    TableFileContent content{FieldSet(std::move(defs_)), std::move(rows_)};
    return content;
  }

 private:
  [[noreturn]] void Fail(std::ptrdiff_t offset, const std::string& what) const {
    throw platform::EOleException("The table file \"" + fileName_ + "\" is not a saved record set: " + what +
                                  text_.Where(offset));
  }
  // Refuses a character reference that would decode to no character; `place` maps
  // an offset of `text` to one of the file's text.
  template <typename Place>
  void RefuseBadReference(std::string_view text, Place place) const {
    if (std::optional<ByteFault> bad = FirstBadReference(text)) Fail(place(bad->offset), bad->what);
  }

  // Names the place of an element by its "<" in the file's text.
  [[noreturn]] void Fail(const pugi::xml_node& node, const std::string& what) const {
    std::ptrdiff_t offset = node.offset_debug();
    if (offset > 0) --offset;
    if (offset >= 0 && node.root() == static_cast<const pugi::xml_node&>(pieceDocument_)) {
      Fail(static_cast<std::ptrdiff_t>(pieceBase_) + offset, what);
    }
    Fail(main_.Original(offset), what);
  }

 private:
  // The first child element with that namespace and local name, its scope applied.
  pugi::xml_node Child(const pugi::xml_node& parent, std::string_view uri, std::string_view local) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      ScopedElement scope(scope_, child);
      if (scope_.ElementIs(child, uri, local)) return child;
    }
    return {};
  }

  unsigned long Number(const pugi::xml_attribute& attribute, const pugi::xml_node& owner) const {
    std::string_view text(attribute.value());
    unsigned long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
      Fail(owner, std::string(attribute.name()) + "='" + std::string(text) + "' is not a number");
    }
    return value;
  }

  std::string Restored(std::string_view text) const {
    std::string result(text);
    if (placeholder_.empty()) return result;
    for (std::size_t at = result.find(placeholder_); at != std::string::npos; at = result.find(placeholder_, at + 1)) {
      result.replace(at, placeholder_.size(), 1, '\0');
    }
    return result;
  }

  // Two tables one after the other are no record set: the second one's rows
  // would be lost without a word.
  void RefuseSecondRoot(const pugi::xml_document& document) const {
    int elements = 0;
    for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling()) {
      if (node.type() != pugi::node_element) continue;
      std::optional<std::size_t> run = RunOf(node);
      if (++elements > 1 || run) {
        std::string name = run ? runs_[*run].name : node.name();
        Fail(node, "a second root element <" + name + "> follows the first");
      }
    }
  }

  void ReadSchema(const pugi::xml_node& schema) {
    ScopedElement schemaScope(scope_, schema);
    const char* id = schema.attribute("id").value();
    rowNs_ = std::string("#") + (*id ? id : "RowsetSchema");
    // Field types declared on their own, for the row's element type to refer to.
    std::unordered_map<std::string, pugi::xml_node> namedTypes;
    pugi::xml_node elementType;
    for (pugi::xml_node child = schema.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      ScopedElement scope(scope_, child);
      if (scope_.ElementIs(child, kSchemaNs, "ElementType")) {
        if (!elementType) elementType = child;
      } else if (scope_.ElementIs(child, kSchemaNs, "AttributeType")) {
        std::string name = Restored(scope_.Attribute(child, {}, "name").value());
        if (name.empty()) Fail(child, "an s:AttributeType element has no name");
        if (!namedTypes.emplace(name, child).second) {
          Fail(child, "the field type '" + name + "' is defined twice");
        }
      }
    }
    if (!elementType) Fail(schema, "the s:Schema element holds no s:ElementType element");
    ScopedElement typeScope(scope_, elementType);
    rowName_ = elementType.attribute("name").value();
    if (rowName_.empty()) Fail(elementType, "the s:ElementType element has no name");

    // Fields defined in the element type and fields it refers to, in the order given.
    std::vector<SchemaField> fields;
    std::unordered_set<std::string> names;
    bool referred = false;
    for (pugi::xml_node child = elementType.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      ScopedElement scope(scope_, child);
      if (scope_.ElementIs(child, kSchemaNs, "AttributeType")) {
        fields.push_back(ReadField(child));
      } else if (scope_.ElementIs(child, kSchemaNs, "attribute")) {
        std::string type = Restored(scope_.Attribute(child, {}, "type").value());
        if (type.empty()) Fail(child, "an s:attribute element names no type");
        auto found = namedTypes.find(type);
        if (found == namedTypes.end()) Fail(child, "the s:attribute element refers to the type '" + type +
                                                       "', which no s:AttributeType of the schema defines");
        ScopedElement typeOwnScope(scope_, found->second);
        fields.push_back(ReadField(found->second));
        referred = true;
      } else {
        continue;
      }
      if (!names.insert(fields.back().xmlName).second) {
        Fail(child, "the field name '" + fields.back().xmlName + "' is defined twice");
      }
    }
    if (fields.empty()) Fail(elementType, "the s:ElementType element defines no fields");
    // Fields referred to come in the order of the references; defined ones in
    // rs:number order when every one has a number.
    bool numbered = !referred && std::all_of(fields.begin(), fields.end(),
                                             [](const SchemaField& f) { return f.number.has_value(); });
    if (numbered) {
      std::stable_sort(fields.begin(), fields.end(),
                       [](const SchemaField& a, const SchemaField& b) { return *a.number < *b.number; });
    }
    for (SchemaField& field : fields) {
      xmlNames_.push_back(field.xmlName);
      if (field.def.form == ValueForm::BinHex) binaryFields_ = true;
      defs_.push_back(std::move(field.def));
    }
    fieldIndex_.reserve(xmlNames_.size());
    for (std::size_t i = 0; i < xmlNames_.size(); ++i) fieldIndex_.emplace(xmlNames_[i], i);
    rows_ = RowStore(defs_.size());
    std::size_t expected = 0;
    for (const RowRun& run : runs_) expected += run.elements;
    rows_.Reserve(expected);
    repaired_.resize(defs_.size());
    binaryScratch_.resize(defs_.size());
  }

  // An attribute of a declaration, under the prefix the writer gives its namespace;
  // false for namespace declarations and attributes of other namespaces.
  bool Declared(const pugi::xml_attribute& attribute, DeclaredAttribute& declared) const {
    const char* name = attribute.name();
    if (IsNamespaceDeclaration(name)) return false;
    QName qualified = Split(name);
    // A name with an empty prefix or a second colon is in no namespace one could write.
    if (qualified.local.find(':') != std::string_view::npos || (qualified.prefix.empty() && name[0] == ':')) {
      return false;
    }
    if (qualified.prefix.empty()) {
      declared.prefix.clear();
    } else {
      std::string_view uri = scope_.Uri(qualified.prefix);
      if (uri == kSchemaNs) {
        declared.prefix = "s";
      } else if (uri == kTypeNs) {
        declared.prefix = "dt";
      } else if (uri == kRowsetNs) {
        declared.prefix = "rs";
      } else {
        return false;
      }
    }
    declared.local = std::string(qualified.local);
    declared.value = Restored(attribute.value());
    return true;
  }

  SchemaField ReadField(const pugi::xml_node& attributeType) {
    SchemaField field;
    field.xmlName = Restored(scope_.Attribute(attributeType, {}, "name").value());
    if (field.xmlName.empty()) Fail(attributeType, "an s:AttributeType element has no name");
    pugi::xml_attribute alias = scope_.Attribute(attributeType, kRowsetNs, "name");
    field.def.name = alias ? Restored(alias.value()) : field.xmlName;
    if (pugi::xml_attribute number = scope_.Attribute(attributeType, kRowsetNs, "number")) {
      field.number = Number(number, attributeType);
    }
    auto declaration = std::make_shared<FieldDeclaration>();
    declaration->xmlName = field.xmlName;
    for (pugi::xml_attribute a = attributeType.first_attribute(); a; a = a.next_attribute()) {
      DeclaredAttribute declared;
      if (!Declared(a, declared)) continue;
      if ((declared.prefix.empty() && declared.local == "name") ||
          (declared.prefix == "rs" && (declared.local == "name" || declared.local == "number"))) {
        continue;
      }
      declaration->type.push_back(std::move(declared));
    }
    // The type may sit on the s:AttributeType or on its s:datatype child.
    pugi::xml_attribute type = scope_.Attribute(attributeType, kTypeNs, "type");
    pugi::xml_attribute dbType = scope_.Attribute(attributeType, kRowsetNs, "dbtype");
    pugi::xml_attribute maxLength = scope_.Attribute(attributeType, kTypeNs, "maxLength");
    std::optional<unsigned long> width;
    if (maxLength) width = Number(maxLength, attributeType);
    if (pugi::xml_node datatype = Child(attributeType, kSchemaNs, "datatype")) {
      ScopedElement scope(scope_, datatype);
      declaration->hasDatatype = true;
      for (pugi::xml_attribute a = datatype.first_attribute(); a; a = a.next_attribute()) {
        DeclaredAttribute declared;
        if (Declared(a, declared)) declaration->datatype.push_back(std::move(declared));
      }
      if (pugi::xml_attribute t = scope_.Attribute(datatype, kTypeNs, "type")) type = t;
      if (pugi::xml_attribute d = scope_.Attribute(datatype, kRowsetNs, "dbtype")) dbType = d;
      if (pugi::xml_attribute m = scope_.Attribute(datatype, kTypeNs, "maxLength")) width = Number(m, datatype);
    }
    std::string_view typeName = type ? type.value() : "string";
    // Only an 8-bit character field ("str") counts its width in bytes; a wide
    // string's width counts characters, which a width of Text cannot state, so it
    // is held unlimited like every field that is not a string.
    if (typeName == "string" && dbType && std::string_view(dbType.value()) == "str" && width) {
      field.def.width = *width;
    }
    if (typeName == "bin.hex") field.def.form = ValueForm::BinHex;
    field.def.declared = std::move(declaration);
    return field;
  }

  // `value`, of field `field`, as the table holds it: a bin.hex value's digits
  // alone, in `scratch` when white space was dropped. False for a bin.hex value
  // that is none.
  bool HeldValue(std::size_t field, std::string_view& value, std::string& scratch) const {
    if (defs_[field].form != ValueForm::BinHex) return true;
    bool stripped = false;
    if (!BinHexDigits(value, scratch, stripped)) return false;
    if (stripped) value = scratch;
    return true;
  }

  [[noreturn]] void BadBinary(const pugi::xml_node& row, std::size_t field, std::string_view value) const {
    std::string shown(value.substr(0, 40));
    if (value.size() > 40) shown += "...";
    Fail(row, "the value '" + shown + "' of the bin.hex field '" + defs_[field].name +
                  "' is not pairs of hexadecimal digits");
  }

  // True when every bin.hex value of the rows is one; the piece is otherwise left
  // to pugixml's document, whose rows say where the fault is.
  bool BinaryValuesFine(const PlainRows& plainRows) const {
    if (!binaryFields_) return true;
    std::string scratch;
    for (std::size_t row = 0; row < plainRows.Count(); ++row) {
      std::size_t hint = 0;
      for (const PlainAttribute& attribute : plainRows.Row(row)) {
        std::size_t field = FieldOf(attribute.name, hint);
        std::string_view value = attribute.value;
        if (field != kNoField && !HeldValue(field, value, scratch)) return false;
      }
    }
    return true;
  }

  enum class Kind { Row, Insert, Update, Delete, Original, Other };

  Kind Classify(const pugi::xml_node& element) const { return Classify(element.name()); }

  Kind Classify(const char* qualifiedName) const {
    QName name = Split(qualifiedName);
    std::string_view uri = scope_.Uri(name.prefix);
    if (uri == rowNs_ && name.local == rowName_) return Kind::Row;
    if (uri != kRowsetNs) return Kind::Other;
    if (name.local == "insert") return Kind::Insert;
    if (name.local == "update") return Kind::Update;
    if (name.local == "delete") return Kind::Delete;
    if (name.local == "original") return Kind::Original;
    return Kind::Other;
  }

  [[noreturn]] void Unexpected(const pugi::xml_node& element, const char* where) const {
    Fail(element, std::string("unexpected element <") + element.name() + "> in " + where);
  }

  // The kind of the last element name met in one parent: rows come by the million
  // with one name in one scope, so the kind of a name is worked out once. An
  // element that declares namespaces is classified, and visited, in its own scope.
  struct KindCache {
    std::string name;
    Kind kind = Kind::Other;
    bool valid = false;
  };

  template <typename Visit>
  void VisitElement(const pugi::xml_node& child, KindCache& cache, Visit& visit) {
    if (checkDeclarations_ && DeclaresNamespaces(child)) {
      ScopedElement scope(scope_, child);
      visit(child, Classify(child));
      return;
    }
    if (!cache.valid || cache.name != child.name()) {
      cache.name = child.name();
      cache.kind = Classify(child);
      cache.valid = true;
    }
    visit(child, cache.kind);
  }

  // The index of the run an element stands for, or none.
  std::optional<std::size_t> RunOf(const pugi::xml_node& element) const {
    return RunlessText::RunOfMark(element.name(), runs_.size());
  }

  // Calls `visit(child, kind)` for each child element of `parent`, the rows of a
  // run parsed piece by piece in its place. Rows come by the million with one name
  // in one scope, so the kind of a name is worked out once; an element that
  // declares namespaces is classified, and visited, in its own scope.
  // `plainRows`: the visitor adds each row on its own, as rs:data and rs:insert do,
  // so that runs of rows may take the fast path.
  template <typename Visit>
  void ForEachChild(const pugi::xml_node& parent, bool plainRows, Visit visit) {
    KindCache cache;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
      if (child.type() != pugi::node_element) continue;
      if (std::optional<std::size_t> run = RunOf(child)) {
        ReadRun(runs_[*run], cache, visit, plainRows);
      } else {
        VisitElement(child, cache, visit);
      }
    }
  }

  template <typename Visit>
  void ReadRun(const RowRun& run, KindCache& cache, Visit& visit, bool plainRows) {
    auto bounds = [&](std::size_t i) {
      return std::pair(run.pieces[i], i + 1 < run.pieces.size() ? run.pieces[i + 1] : run.end);
    };
    bool fast = plainRows && !run.declaresNamespaces && Classify(run.name.c_str()) == Kind::Row;
    // On worker threads the pieces are fetched, read by the plain-row reader and
    // made into rows for the store where it can; here the rows are added in file
    // order, and a piece the plain-row reader refuses is parsed by pugixml instead.
    std::size_t workers = platform::OrderedWorkers(run.pieces.size());
    std::size_t slots = platform::OrderedSlots(workers);
    if (plainRows_.size() < slots) plainRows_.resize(slots);
    if (pieces_.size() < slots) pieces_.resize(slots);
    if (encoded_.size() < slots) encoded_.resize(slots);
    const std::vector<std::string_view> rowsetPrefixes = scope_.PrefixesOf(kRowsetNs);
    enum class Read : char { ByPugixml, Plain, Encoded };
    std::vector<std::string_view> texts(slots);
    std::vector<Read> read(slots, Read::ByPugixml);
    platform::RunInOrder(
        run.pieces.size(), workers, slots,
        [&](std::size_t slot, std::size_t i) {
          auto [begin, end] = bounds(i);
          texts[slot] = text_.Slice(begin, end, pieces_[slot]);
          read[slot] = !fast || !plainRows_[slot].Read(texts[slot]) || !BinaryValuesFine(plainRows_[slot])
                           ? Read::ByPugixml
                       : EncodePlainRows(plainRows_[slot], rowsetPrefixes, encoded_[slot]) ? Read::Encoded
                                                                                           : Read::Plain;
        },
        [&](std::size_t slot, std::size_t i) {
          switch (read[slot]) {
            case Read::Encoded:
              AddEncodedRows(encoded_[slot]);
              break;
            case Read::Plain:
              AddPlainRows(plainRows_[slot], rowsetPrefixes);
              break;
            case Read::ByPugixml:
              ParsePiece(bounds(i).first, texts[slot], cache, visit, run.declaresNamespaces);
              break;
          }
        });
  }

  template <typename Visit>
  void ParsePiece(std::size_t begin, std::string_view text, KindCache& cache, Visit& visit, bool declaresNamespaces) {
    RefuseBadReference(text, [&](std::size_t offset) { return static_cast<std::ptrdiff_t>(begin + offset); });
    pieceText_.assign(text);
    pugi::xml_parse_result parsed = pieceDocument_.load_buffer_inplace(
        pieceText_.data(), pieceText_.size(), pugi::parse_escapes | pugi::parse_fragment, pugi::encoding_utf8);
    if (!parsed) Fail(static_cast<std::ptrdiff_t>(begin) + parsed.offset, Describe(parsed));
    pieceBase_ = begin;
    checkDeclarations_ = declaresNamespaces;
    for (pugi::xml_node row = pieceDocument_.first_child(); row; row = row.next_sibling()) {
      if (row.type() == pugi::node_element) VisitElement(row, cache, visit);
    }
    checkDeclarations_ = true;
  }

  // Lays a row the plain-row reader took over `values`, null to begin with.
  // `rowsetPrefixes`: the prefixes of the rowset namespace where the row stands.
  // A bin.hex value whose white space is dropped is held in `scratch`, one for each
  // field (its values were checked before).
  void GatherPlainRow(std::span<const PlainAttribute> row, const std::vector<std::string_view>& rowsetPrefixes,
                      FieldValue* values, std::vector<std::string>& scratch) const {
    std::size_t hint = 0;
    std::string_view forceNull;
    bool forcesNull = false;
    for (const PlainAttribute& attribute : row) {
      std::size_t field = FieldOf(attribute.name, hint);
      if (field != kNoField) {
        std::string_view value = attribute.value;
        if (binaryFields_) HeldValue(field, value, scratch[field]);
        values[field] = value;
      } else if (std::size_t colon = attribute.name.find(':');
                 colon != std::string_view::npos && attribute.name.substr(colon + 1) == "forcenull" &&
                 std::find(rowsetPrefixes.begin(), rowsetPrefixes.end(), attribute.name.substr(0, colon)) !=
                     rowsetPrefixes.end()) {
        forceNull = attribute.value;
        forcesNull = true;
      }
    }
    if (forcesNull) ApplyForceNull(values, forceNull);
  }

  // Adds the rows the plain-row reader took from a piece.
  void AddPlainRows(const PlainRows& plainRows, const std::vector<std::string_view>& rowsetPrefixes) {
    for (std::size_t row = 0; row < plainRows.Count(); ++row) {
      StartRow();
      GatherPlainRow(plainRows.Row(row), rowsetPrefixes, values_.data(), binaryScratch_);
      AddRow(/*mayNeedRepair=*/!plainRows.ValidUtf8() || !placeholder_.empty());
    }
  }

  // Rows made ready for the store on a worker thread.
  struct EncodedRows {
    std::string blocks;             // one after another
    std::vector<std::size_t> ends;  // where each ends in `blocks`
    std::vector<FieldValue> values;
    std::vector<std::string> scratch;  // one for each field
  };

  // The same rows encoded on a worker, when none needs its NULs restored or its
  // UTF-8 repaired (that is left to the calling thread); false when some might.
  bool EncodePlainRows(const PlainRows& plainRows, const std::vector<std::string_view>& rowsetPrefixes,
                       EncodedRows& out) const {
    if (!plainRows.ValidUtf8() || !placeholder_.empty()) return false;
    out.blocks.clear();
    out.ends.clear();
    out.values.resize(defs_.size());
    out.scratch.resize(defs_.size());
    for (std::size_t row = 0; row < plainRows.Count(); ++row) {
      std::fill(out.values.begin(), out.values.end(), std::nullopt);
      GatherPlainRow(plainRows.Row(row), rowsetPrefixes, out.values.data(), out.scratch);
      RowStore::EncodeTo(out.blocks, out.values);
      out.ends.push_back(out.blocks.size());
    }
    return true;
  }

  void AddEncodedRows(const EncodedRows& encoded) {
    std::size_t begin = 0;
    for (std::size_t end : encoded.ends) {
      rows_.AddEncoded(std::string_view(encoded.blocks).substr(begin, end - begin));
      begin = end;
    }
  }

  void ApplyForceNull(FieldValue* values, std::string_view list) const {
    while (!list.empty()) {
      std::size_t start = list.find_first_not_of(" \t\r\n");
      if (start == std::string_view::npos) break;
      list.remove_prefix(start);
      std::size_t end = std::min(list.find_first_of(" \t\r\n"), list.size());
      std::size_t from = 0;
      std::size_t field = FieldOf(list.substr(0, end), from);
      if (field != kNoField) values[field] = std::nullopt;
      list.remove_prefix(end);
    }
  }

  void ReadData(const pugi::xml_node& data) {
    ForEachChild(data, /*plainRows=*/true, [this](const pugi::xml_node& child, Kind kind) {
      switch (kind) {
        case Kind::Row:
          StartRow();
          TakeAttributes(child);
          AddRow();
          break;
        case Kind::Insert:
          ReadInsert(child);
          break;
        case Kind::Update:
          ReadUpdate(child);
          break;
        case Kind::Delete:
          break;  // deleted rows are not rows of the table
        default:
          Unexpected(child, "rs:data");
      }
    });
  }

  void ReadInsert(const pugi::xml_node& insert) {
    ForEachChild(insert, /*plainRows=*/true, [this](const pugi::xml_node& child, Kind kind) {
      if (kind != Kind::Row) Unexpected(child, "rs:insert");
      StartRow();
      TakeAttributes(child);
      AddRow();
    });
  }

  // An update holds its original row and then the changed attributes; a row
  // without an original stands on its own, an original without changes as it was.
  void ReadUpdate(const pugi::xml_node& update) {
    bool haveOriginal = false;
    ForEachChild(update, /*plainRows=*/false, [&](const pugi::xml_node& child, Kind kind) {
      if (kind == Kind::Original) {
        if (haveOriginal) AddRow();
        StartRow();
        int rowsInOriginal = 0;
        ForEachChild(child, /*plainRows=*/false, [&](const pugi::xml_node& row, Kind rowKind) {
          if (rowKind != Kind::Row || ++rowsInOriginal > 1) Unexpected(row, "rs:original");
          TakeAttributes(row);
        });
        haveOriginal = true;
      } else if (kind == Kind::Row) {
        if (!haveOriginal) StartRow();
        TakeAttributes(child);
        AddRow();
        haveOriginal = false;
      } else {
        Unexpected(child, "rs:update");
      }
    });
    if (haveOriginal) AddRow();
  }

  void StartRow() { values_.assign(defs_.size(), std::nullopt); }

  static constexpr std::size_t kNoField = static_cast<std::size_t>(-1);

  // The field whose values go under the attribute `name`; `hint` is where the
  // search starts, as attributes mostly come in field order, and a name out of
  // that order is looked up.
  std::size_t FieldOf(std::string_view name, std::size_t& hint) const {
    if (hint < xmlNames_.size() && xmlNames_[hint] == name) return hint++;
    auto found = fieldIndex_.find(name);
    if (found == fieldIndex_.end()) return kNoField;
    hint = found->second + 1;
    return found->second;
  }

  // `name` may be shorter than `known`: compare up to its terminator, never past it.
  static bool SameName(const std::string& known, const char* name) { return std::strcmp(known.c_str(), name) == 0; }

  // The same for a name pugixml holds, without measuring it unless it is out of order.
  std::size_t FieldOf(const char* name, std::size_t& hint) const {
    if (hint < xmlNames_.size() && SameName(xmlNames_[hint], name)) return hint++;
    return FieldOf(std::string_view(name), hint);
  }

  // Lays the row element's attributes over the values gathered so far.
  void TakeAttributes(const pugi::xml_node& row) {
    // Rows of a child record set stand inside their parent row: the table is flat
    // and would lose them at the next save.
    if (pugi::xml_node inner = row.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; })) {
      Fail(inner, "the row holds the element <" + std::string(inner.name()) +
                      ">: rows of a hierarchical record set cannot be kept in this table");
    }
    std::size_t hint = 0;
    const char* forceNull = nullptr;
    for (pugi::xml_attribute attribute = row.first_attribute(); attribute; attribute = attribute.next_attribute()) {
      const char* name = attribute.name();
      std::size_t field = FieldOf(name, hint);
      if (field != kNoField) {
        std::string_view value(attribute.value());
        if (binaryFields_ && !HeldValue(field, value, binaryScratch_[field])) BadBinary(row, field, value);
        values_[field] = value;
        continue;
      }
      if (IsNamespaceDeclaration(name)) continue;
      // Qualified attributes carry no field values; rs:forcenull names fields that became null.
      const char* colon = std::strchr(name, ':');
      if (colon != nullptr && std::strcmp(colon + 1, "forcenull") == 0 &&
          scope_.Uri(std::string_view(name, colon - name)) == kRowsetNs) {
        forceNull = attribute.value();
      }
    }
    if (forceNull != nullptr) ApplyForceNull(values_.data(), forceNull);
  }

  // Stores the gathered values as a row, NULs restored and invalid UTF-8 repaired
  // unless the caller knows there is nothing to restore or repair.
  void AddRow(bool mayNeedRepair = true) {
    for (std::size_t f = 0; mayNeedRepair && f < values_.size(); ++f) {
      if (!values_[f]) continue;
      std::string_view value = *values_[f];
      if (!placeholder_.empty() && value.find(placeholder_) != std::string_view::npos) {
        repaired_[f] = Restored(value);
        value = repaired_[f];
      }
      std::string held;
      if (NeedsRepair(value, held)) {
        repaired_[f] = std::move(held);
        value = repaired_[f];
      }
      values_[f] = value;
    }
    rows_.Add(values_);
  }

  const TableText& text_;  // the file's text, as parsed (never modified)
  std::string fileName_;
  std::string placeholder_;
  const RunlessText& main_;
  const std::vector<RowRun>& runs_;
  pugi::xml_document pieceDocument_;
  std::string pieceText_;
  std::vector<PlainRows> plainRows_;  // one for each slot of the worker threads
  std::vector<ReadBuffer> pieces_;    // the same, for pieces fetched from the file
  std::vector<EncodedRows> encoded_;  // the same, for the rows made from them
  std::size_t pieceBase_ = 0;
  // False while visiting a run whose tags the skim found free of declarations.
  bool checkDeclarations_ = true;
  NamespaceScope scope_;
  std::string rowNs_;
  std::string_view rowName_;
  std::vector<FieldDef> defs_;
  std::vector<std::string> xmlNames_;
  std::unordered_map<std::string_view, std::size_t> fieldIndex_;  // by the names in xmlNames_
  bool binaryFields_ = false;                                     // some field is bin.hex
  std::vector<std::string> binaryScratch_;                        // a bin.hex value of each field, white space dropped
  RowStore rows_;
  std::vector<FieldValue> values_;
  std::vector<std::string> repaired_;
};

[[noreturn]] void Refuse(const std::string& fileName, const ByteFault& fault, const TableText& text) {
  throw platform::EOleException("The table file \"" + fileName + "\" is not a saved record set: " + fault.what +
                                text.Where(static_cast<std::ptrdiff_t>(fault.offset)));
}

// Refuses the earlier of a fault the skim stopped at and the first invalid UTF-8,
// so that a file read as it comes and the same bytes read whole say the same.
void RefuseEarlier(const std::string& fileName, const std::optional<ByteFault>& skimFault,
                   const std::optional<ByteFault>& invalid, const TableText& text) {
  if (skimFault && (!invalid || skimFault->offset < invalid->offset)) Refuse(fileName, *skimFault, text);
  if (invalid) Refuse(fileName, *invalid, text);
}

TableFileContent ReadSkimmed(SkimmedText& skimmed, const TableText& text, const std::string& fileName,
                             const std::string& placeholder) {
  RunlessText& main = skimmed.main;
  if (std::optional<ByteFault> bad = FirstBadReference(main.Text())) {
    bad->offset = static_cast<std::size_t>(main.Original(static_cast<std::ptrdiff_t>(bad->offset)));
    Refuse(fileName, *bad, text);
  }
  pugi::xml_document document;
  // Escapes only: no end-of-line or attribute whitespace normalisation, so that raw
  // tabs and line breaks in values stay as they are.
  pugi::xml_parse_result parsed =
      document.load_buffer_inplace(main.Text().data(), main.Text().size(), pugi::parse_escapes, pugi::encoding_utf8);
  if (!parsed) {
    throw platform::EOleException("The table file \"" + fileName + "\" is not a saved record set: " + Describe(parsed) +
                                  text.Where(main.Original(parsed.offset)));
  }
  Reader reader(text, fileName, placeholder, main, skimmed.runs);
  return reader.Read(document);
}

// UTF-8 text in memory, NUL bytes and all.
TableFileContent ParseUtf8(std::string_view text, const std::string& fileName) {
  const std::optional<ByteFault> invalid = FirstInvalidUtf8(text);
  // Long runs of rows are read apart from the rest, a piece at a time, so that no
  // document ever holds more than a few thousand rows: by the plain-row reader
  // where it can, else by pugixml. The skim also stops at a NUL outside any value
  // and at the text's end inside markup.
  WholeTextInput raw(text);
  SkimmedText skimmed = SkimRowRuns(raw, kMinRunRows, RowsPerPiece(text.size()));
  RefuseEarlier(fileName, skimmed.fault, invalid, TextInMemory(text));
  std::string placeholder, replaced;
  if (text.find('\0') != std::string_view::npos) {
    std::optional<std::string> withPlaceholders = ReplaceNuls(text, placeholder);
    if (!withPlaceholders) {
      Refuse(fileName, {0, "it holds NUL characters and every one of U+FDD0 to U+FDEF"}, TextInMemory(text));
    }
    replaced = std::move(*withPlaceholders);
    text = replaced;
    WholeTextInput input(text);
    skimmed = SkimRowRuns(input, kMinRunRows, RowsPerPiece(text.size()));
  }
  if (!skimmed.complete) skimmed = WithoutRuns(text);
  return ReadSkimmed(skimmed, TextInMemory(text), fileName, placeholder);
}

constexpr std::size_t kHeadBytes = 1024;  // holds any XML declaration that tells the encoding

}  // namespace

TableFileContent ParseTableFile(std::string bytes, const std::string& fileName) {
  DetectedForm form = DetectTextForm(std::string_view(bytes).substr(0, kHeadBytes));
  if (form.form == TextForm::Utf8) return ParseUtf8(std::string_view(bytes).substr(form.markBytes), fileName);
  std::string converted;
  std::optional<ByteFault> fault =
      form.form == TextForm::Declared
          ? DecodeToUtf8(bytes, form.encoding, converted)
          : Utf16ToUtf8(std::string_view(bytes).substr(form.markBytes), form.form == TextForm::Utf16Big, converted);
  bytes.clear();
  bytes.shrink_to_fit();
  if (fault) Refuse(fileName, *fault, TextInMemory(converted));
  return ParseUtf8(converted, fileName);
}

TableFileContent ReadTableFile(const std::string& path, std::size_t blockBytes) {
  std::string fileName = platform::AbsolutePath(path);
  DetectedForm form;
  {
    // The usual file, UTF-8 without NUL bytes, is read as it comes and its runs
    // of rows afterwards by offset, so that it is never in memory whole.
    TextInFile file(path, blockBytes);
    file.ReadHead(kHeadBytes);
    form = DetectTextForm(file.Head().substr(0, kHeadBytes));
    if (form.form == TextForm::Utf8) {
      file.SkipHead(form.markBytes);
      file.CheckUtf8();
      SkimmedText skimmed = SkimRowRuns(file, kMinRunRows, RowsPerPiece(file.SizeHint()));
      // The earlier fault is refused, as reading the same bytes whole would.
      if (file.ReadToEnd()) file.FinishUtf8();
      RefuseEarlier(fileName, skimmed.fault, file.Utf8Fault(), file);
      if (skimmed.complete && !file.SawNul()) return ReadSkimmed(skimmed, file, fileName, "");
    }
  }
  if (form.form == TextForm::Utf16Little || form.form == TextForm::Utf16Big) {
    // Converted as it is read: only the UTF-8 text is held, a block beside it.
    platform::InputFile file(path);
    std::string converted;
    converted.reserve(file.SizeHint() / 2 + file.SizeHint() / 8);
    Utf16Decoder decoder(form.form == TextForm::Utf16Big);
    std::vector<char> block(std::max<std::size_t>(blockBytes & ~std::size_t{1}, 16));
    std::size_t skip = form.markBytes;
    for (std::size_t got; (got = file.Read(block.data(), block.size())) > 0 && !decoder.Fault();) {
      std::size_t from = std::min(skip, got);
      skip -= from;
      decoder.Feed(std::string_view(block.data() + from, got - from), converted);
    }
    decoder.Finish(converted);
    if (decoder.Fault()) Refuse(fileName, *decoder.Fault(), TextInMemory(converted));
    return ParseUtf8(converted, fileName);
  }
  // Any other file is converted in memory first.
  return ParseTableFile(platform::ReadWholeFile(path), fileName);
}

TableFileContent ReadTableFile(const std::string& path) { return ReadTableFile(path, 256 << 10); }

}  // namespace editor
