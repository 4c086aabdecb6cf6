// Import: the bulk path (each file read once, split in place, merged in one step)
// against the string-by-string rules on a table of tricky files, under a UTF-8 and
// a single-byte code page; UTF-16 and UTF-32 files with their marks; values that are
// not UTF-8 read in the code page the file names; a column emptied when its language
// changes.
#include "editor/logic/resource_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "editor/logic/UTF8Unicode.h"
#include "editor/logic/catalogues.h"
#include "editor/logic/resource_file_reader.h"
#include "editor/logic/resource_line.h"
#include "editor/table/resource_table.h"
#include "platform/failures.h"
#include "platform/files.h"
#include "text/code_page.h"
#include "text/text_list.h"
#include "text/utf8.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class Folder {
 public:
  Folder() : dir_(fs::temp_directory_path() / ("resource_import_test_" + std::to_string(::getpid()))) {
    fs::create_directories(dir_);
  }
  ~Folder() { fs::remove_all(dir_); }
  std::string Write(const std::string& relative, const std::string& bytes) const {
    fs::create_directories((dir_ / relative).parent_path());
    std::ofstream((dir_ / relative), std::ios::binary) << bytes;
    return (dir_ / relative).string();
  }
  std::string AppDir() const { return dir_.string() + "/"; }

 private:
  fs::path dir_;
};

const std::string kHead = "<?xml version=\"1.1\" encoding=\"utf-8\"?>\r\n<Resources CodePage=\"1252\">\r\n";
const std::string kTail = "</Resources>\r\n";
const std::string kMark = "\xEF\xBB\xBF";

std::string StrRes(const std::string& id, const std::string& text) {
  return "  <StrRes Name=\"" + id + "\" Text=\"" + text + "\"/>\r\n";
}

// The string-by-string rules, written out plainly: read with the mark required,
// else the raw lines with each value converted, a value that is not UTF-8 read in the
// file's code page; then a lookup and a post per string.
void ImportOneByOne(TResourceTable& table, const std::string& path, const std::string& file,
                    const std::string& column) {
  text::TextList lines = text::SplitLines(ReadUtf8File(path, true));
  const bool convert = lines.empty();
  if (convert) lines = text::LoadTextList(path);
  table.SetFilter("");
  table.SetFiltered(false);
  std::size_t start = 0;
  while (start < lines.size() && lines[start].find("Resources") == std::string::npos) ++start;
  if (start == lines.size()) return;
  std::size_t at = lines[start].find("CodePage");
  std::size_t position = at + 1;
  const std::string codePage = at == std::string::npos ? "" : NextQuotedValue(lines[start], position);
  auto decode = [&](const std::string& raw) {
    bool ok = false;
    std::string textValue = text::Utf8ToText(raw, &ok);
    return ok ? textValue : text::FromUtf16(text::ToUtf16(raw, "CP" + codePage));
  };
  for (std::size_t i = start + 1; i < lines.size(); ++i) {
    std::string id, value;
    SplitResourceLine(lines[i], id, value);
    if (id.empty()) continue;
    if (convert) {
      id = decode(id);
      value = decode(value);
      if (id.empty()) continue;
    }
    if (table.FindRow(file, id)) {
      table.BeginEdit();
      table.SetFieldText(column, value);
    } else {
      table.BeginInsert();
      table.SetFieldText("ResFile", file);
      table.SetFieldText("ResID", id);
      table.SetFieldText(column, value);
    }
    table.PostRow();
  }
}

// Everything a user or a caller can see of the table: rows in view order with
// nulls told apart, the current row, the state and flags, and the last AfterScroll.
struct Snapshot {
  std::vector<std::string> rows;
  std::string current, lastScroll;
  bool operator==(const Snapshot&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Snapshot& s) {
  for (const std::string& row : s.rows) out << row << "\n";
  return out << "current " << s.current << "\nlast AfterScroll " << s.lastScroll << "\n";
}

std::string State(TResourceTable& table) {
  std::string state = std::to_string(table.RowNumber()) + "/" + std::to_string(table.RowCount()) + " state " +
                      std::to_string(static_cast<int>(table.State())) + (table.AtEnd() ? " end" : "") +
                      (table.AtStart() ? " start" : "");
  if (table.RowCount() > 0 && table.State() != RowState::Insert) state += " at " + table.FieldText("ResID");
  return state;
}

Snapshot Take(TResourceTable& table, const std::string& lastScroll) {
  Snapshot s;
  s.current = State(table);
  s.lastScroll = lastScroll;
  for (std::size_t position = 0; position < static_cast<std::size_t>(table.RowCount()); ++position) {
    std::string row;
    for (std::size_t f = 0; f < table.FieldCount(); ++f) {
      row += table.ViewFieldIsNull(position, f) ? "<null>" : "[" + table.ViewFieldText(position, f) + "]";
      row += " ";
    }
    s.rows.push_back(row);
  }
  return s;
}

// One table merged in bulk and one string by string, each with its last AfterScroll.
struct TablePair {
  TResourceTable bulk, plain;
  std::string bulkScroll, plainScroll;
  explicit TablePair(const std::string& order) {
    bulk.SetAfterScroll([this] { bulkScroll = State(bulk); });
    plain.SetAfterScroll([this] { plainScroll = State(plain); });
    for (TResourceTable* table : {&bulk, &plain}) {
      table->CreateEmpty();
      table->SetIndexFieldNames(order);
    }
  }
  Snapshot Bulk() { return Take(bulk, bulkScroll); }
  Snapshot Plain() { return Take(plain, plainScroll); }
};

struct Seed {
  std::string file, id, original;
};

// A table as a user may have it before an import: rows of several files, a key held
// twice (a table file may hold duplicates), and a row with a null ResID.
void Prepare(TResourceTable& table, const std::vector<Seed>& seeds, const std::string& order) {
  table.CreateEmpty();
  table.SetIndexFieldNames(order);
  for (const Seed& seed : seeds) {
    table.BeginInsert();
    table.SetFieldText("ResFile", seed.file);
    if (seed.id != "<null>") table.SetFieldText("ResID", seed.id);
    table.SetFieldText("Original", seed.original);
    table.PostRow();
  }
  table.SetFilter("ResFile='vltrcInsp'");
  table.SetFiltered(true);  // the import switches it off
}

TEST(ResourceImportTest, TheBulkPathGivesWhatStringByStringGives) {
  const std::string wide(300, 'w');
  const std::string han = "\xE6\x96\x87";  // three bytes in UTF-8
  std::string hanRun;
  for (int i = 0; i < 90; ++i) hanRun += han;  // 270 bytes: the cut falls inside a character
  const std::string longId(45, 'i');
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"DuplicatesInOneFile",
       kHead + StrRes("a", "1") + StrRes("b", "2") + StrRes("a", "3") + StrRes("a", "1") + StrRes("c", "4") + kTail},
      {"KeysAlreadyInTheTable",
       kHead + StrRes("known", "k") + StrRes("twice", "t") + StrRes("new", "n") + StrRes("known", "k2") + kTail},
      {"LastStringNew", kHead + StrRes("known", "k") + StrRes("fresh", "f")},
      {"LastStringKnown", kHead + StrRes("fresh", "f") + StrRes("known", "same")},
      {"WidthsAndCuts", kHead + StrRes("w250", wide.substr(0, 250)) + StrRes("w251", wide.substr(0, 251)) +
                            StrRes("w300", wide) + StrRes("han", hanRun) + StrRes(std::string(40, 'i'), "forty") +
                            StrRes(longId, "cut to forty") + StrRes(longId + "x", "the same row") + kTail},
      {"InvalidUtf8WithoutMark", kHead +
                                     StrRes("ok",
                                            "Gr\xC3\xB6\xC3\x9F"
                                            "e") +
                                     StrRes("bad",
                                            "Gr\xF6\xDF"
                                            "e") +
                                     StrRes("cut", "\xC3") + StrRes("\xE9t\xE9", "id in 1252") + kTail},
      {"InvalidUtf8WithMark", kMark + kHead + StrRes("ok", "\xC3\xA4") + StrRes("bad", "\xE4") + kTail},
      {"ValidWithMark", kMark + kHead + StrRes("ok", "\xC3\xA4" + han) + StrRes("known", "\xF0\x9F\x98\x80") + kTail},
      {"OnlyTheMark", kMark},
      {"MarkThenNul", kMark + "\0"s + kHead + StrRes("a", "1")},
      {"OddLines", kHead + "\"one quote\r\n\"id\"\r\n\"id3\" \"v\r\n\"\"\"x\"\r\n" + StrRes("q", "a \"b\" c") +
                       "\r\r\n" + StrRes("cr", "x") + "\n\r" + StrRes("lf", "y") + "\r" + StrRes("end", "z")},
      {"NulEndsTheText", kHead + StrRes("a", "1") + "\0"s + StrRes("b", "2")},
      {"NoResourcesLine", StrRes("a", "1")},
      {"EverythingOnOneLine", "<?xml?><Resources CodePage=\"1252\">" + StrRes("a", "1")},
      {"NothingAfterResources", kHead},
      {"EntitiesAsWritten", kHead + StrRes("amp", "&amp; &#x22;") + kTail},
  };
  const std::vector<Seed> seeds = {{"vltrcClass", "known", "K"},      {"vltrcClass", "twice", "T1"},
                                   {"vltrcClass", "twice", "T2"},     {"vltrcInsp", "known", "other file"},
                                   {"vltrcClass", "<null>", "no id"}, {"vltrcClass", "a", "A"}};
  Folder folder;
  for (const char* codePage : {"UTF-8", "CP1252"}) {
    text::ScopedCodePage scoped(codePage);
    for (const char* order : {"ResFile;ResID", "Translated;ResFile;ResId"}) {
      for (const Case& c : cases) {
        const std::string path = folder.Write("English/vltrcClass.XML", c.bytes);
        std::string bulkScroll, plainScroll;
        TResourceTable bulk, plain;
        bulk.SetAfterScroll([&] { bulkScroll = State(bulk); });
        plain.SetAfterScroll([&] { plainScroll = State(plain); });
        Prepare(bulk, seeds, order);
        Prepare(plain, seeds, order);
        bulk.SuspendViews();
        plain.SuspendViews();
        LoadResourceFile(bulk, path, "vltrcClass", "Translated");
        ImportOneByOne(plain, path, "vltrcClass", "Translated");
        EXPECT_EQ(Take(bulk, bulkScroll), Take(plain, plainScroll)) << c.name << " " << codePage << " " << order;
      }
    }
  }
}

// A file large enough for its merge to be split over threads: rows found, looked
// up and given their new blocks in stretches, then the rest string by string. Every
// kind of string meets a stretch's edge somewhere: a value that stays, one that
// fits in place, one that needs a new block, a null filled, a key no row holds, a
// key given twice (its second value comes after all the stretches).
TEST(ResourceImportTest, AMergeSplitOverThreadsGivesWhatStringByStringGives) {
  constexpr int kRows = 30000, kStrings = 40000;
  std::string bytes = kHead;
  for (int j = 0; j < kStrings; ++j) {
    const std::string id = "k" + std::to_string(j);
    const std::string value = j % 5 == 0 ? "same" + std::to_string(j) : j % 5 == 1 ? "s" : "a longer value " + id;
    bytes += StrRes(id, value);
    if (j % 997 == 0) bytes += StrRes("k" + std::to_string(j / 2), "again " + id);
  }
  bytes += kTail;
  Folder folder;
  const std::string path = folder.Write("German/vltrcClass.XML", bytes);
  // The same again with a few texts longer: few rows move, each takes its place anew.
  std::string again = kHead;
  for (int j = 0; j < kStrings; ++j) {
    const std::string id = "k" + std::to_string(j);
    const std::string value = j % 5 == 0 ? "same" + std::to_string(j) : j % 5 == 1 ? "s" : "a longer value " + id;
    again += StrRes(id, j % 800 == 2 ? "changed to a value longer than before " + id : value);
    if (j % 997 == 0) again += StrRes("k" + std::to_string(j / 2), "again " + id);
  }
  const std::string againPath = folder.Write("German/vltrcInsp.XML", again + kTail);
  for (const char* order : {"ResFile;ResID", "Translated;ResFile;ResId"}) {
    TablePair tables(order);
    for (TResourceTable* table : {&tables.bulk, &tables.plain}) {
      table->SuspendViews();
      for (int i = 0; i < kRows; ++i) {
        table->BeginInsert();
        table->SetFieldText("ResFile", "vltrcClass");
        table->SetFieldText("ResID", "k" + std::to_string(i));
        if (i % 4 == 1) table->SetFieldText("Translated", "same" + std::to_string(i));
        if (i % 4 == 2) table->SetFieldText("Translated", "an old value, longer than the new " + std::to_string(i));
        if (i % 4 == 3) table->SetFieldText("Translated", "x");
        table->PostRow();
      }
      table->ResumeViews();  // the merge then keeps the order up
      table->MoveToFirst();
    }
    LoadResourceFile(tables.bulk, path, "vltrcClass", "Translated");
    ImportOneByOne(tables.plain, path, "vltrcClass", "Translated");
    EXPECT_EQ(tables.Bulk(), tables.Plain()) << order;
    LoadResourceFile(tables.bulk, againPath, "vltrcClass", "Translated");
    ImportOneByOne(tables.plain, againPath, "vltrcClass", "Translated");
    EXPECT_EQ(tables.Bulk(), tables.Plain()) << order << " again";
  }
}

// Files read one after another, and several at once, in the room earlier ones left
// (files of megabytes in room from the system, cut to the file when it was larger):
// each reads as itself, whatever the file before held or however long it was.
TEST(ResourceImportTest, FilesReadInTheRoomOfEarlierOnesReadAsThemselves) {
  auto file = [](int strings, const std::string& tag) {
    std::string bytes = kHead;
    for (int i = 0; i < strings; ++i) bytes += StrRes(tag + std::to_string(i), std::string(40 + i % 50, 'a' + i % 26));
    return bytes + kTail;
  };
  Folder folder;
  const std::vector<std::string> paths = {
      folder.Write("English/long.XML", file(80000, "long")), folder.Write("English/short.XML", file(12000, "short")),
      folder.Write("English/tiny.XML", kHead + StrRes("only", "one")),
      folder.Write("English/other.XML", file(50000, "other"))};
  auto expected = [](const std::string& path) {
    std::vector<std::pair<std::string, std::string>> out;
    const std::unique_ptr<ResourceFileStrings> fresh = ParseResourceStrings(platform::ReadWholeFile(path));
    for (const auto& s : fresh->strings) out.emplace_back(s.id, s.value);
    return out;
  };
  auto read = [](const std::unique_ptr<ResourceFileStrings>& strings) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& s : strings->strings) out.emplace_back(s.id, s.value);
    return out;
  };
  for (const std::size_t order : {0u, 1u, 2u, 3u, 0u, 3u, 1u}) {
    EXPECT_EQ(read(ReadResourceStrings(paths[order])), expected(paths[order])) << paths[order];
  }
  std::vector<std::unique_ptr<ResourceFileStrings>> atOnce;
  for (int round = 0; round < 2; ++round) {
    for (const std::string& path : paths) atOnce.push_back(ReadResourceStrings(path));
    for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(read(atOnce[i]), expected(paths[i])) << i;
    atOnce.clear();
  }
  EXPECT_THROW(ReadResourceStrings(folder.AppDir() + "English/missing.XML"), platform::EFOpenError);
  EXPECT_EQ(read(ReadResourceStrings(paths[1])), expected(paths[1]));
}

// Into a table that holds no rows, the workers encode the rows along with the
// strings and the merge takes them over: the same rows, order and last AfterScroll
// as string by string, duplicates and cuts included, in every one of the four files.
TEST(ResourceImportTest, RowsEncodedAheadForAnEmptyTableGiveWhatStringByStringGives) {
  const std::string wide(300, 'w');
  const std::vector<std::string> files = {
      kHead + StrRes("a", "1") + StrRes("b", "2") + StrRes("a", "3") + StrRes("a", "1") + StrRes("c", "4") + kTail,
      kHead + StrRes("w250", wide.substr(0, 250)) + StrRes("w300", wide) + StrRes(std::string(45, 'i'), "cut") +
          StrRes(std::string(46, 'i'), "same row") + StrRes("", "no id") + StrRes("last", "") + kTail,
      kHead + StrRes("bad", "Gr\xF6\xDF" "e") + StrRes("ok", "\xC3\xA4") + StrRes("big", std::string(70000, 'x')) +
          kTail,
      kHead + StrRes("only", "one"),
  };
  Folder folder;
  for (const char* codePage : {"UTF-8", "CP1252"}) {
    text::ScopedCodePage scoped(codePage);
    for (const char* order : {"ResFile;ResID", "Original;ResID"}) {
      for (std::size_t f = 0; f < ResourceFiles.size(); ++f) {
        folder.Write("English/" + std::string(ResourceFiles[f]) + ".XML", files[f]);
      }
      TablePair tables(order);
      TResourceTable &bulk = tables.bulk, &plain = tables.plain;
      ImportLanguage(bulk, folder.AppDir(), "English", "Original");
      plain.SuspendViews();
      for (std::string_view file : ResourceFiles) {
        ImportOneByOne(plain, ResourceFilePath(folder.AppDir(), "English", file), std::string(file), "Original");
      }
      plain.ResumeViews();
      EXPECT_EQ(tables.Bulk(), tables.Plain()) << codePage << " " << order;
      // A second language merges into the rows the first one made.
      for (std::size_t f = 0; f < ResourceFiles.size(); ++f) {
        folder.Write("German/" + std::string(ResourceFiles[f]) + ".XML", files[(f + 1) % files.size()]);
      }
      ImportLanguage(bulk, folder.AppDir(), "German", "Translated");
      plain.SuspendViews();
      for (std::string_view file : ResourceFiles) {
        ImportOneByOne(plain, ResourceFilePath(folder.AppDir(), "German", file), std::string(file), "Translated");
      }
      plain.ResumeViews();
      EXPECT_EQ(tables.Bulk(), tables.Plain()) << codePage << " " << order << " second";
    }
  }
}

// A table without rows whose ResFile is too narrow for the files' names: every
// file's keys cut to "vlt", so a string of one file finds the row another file made.
TEST(ResourceImportTest, FilesWhoseKeysAreCutAlikeMergeIntoOneAnothersRows) {
  std::string schema;
  for (const char* field : {"ResFile", "ResID", "Original", "Translated"}) {
    const bool narrow = std::string(field) == "ResFile";
    schema += "<s:AttributeType name='" + std::string(field) +
              "'><s:datatype dt:type='string' rs:dbtype='str' dt:maxLength='" + (narrow ? "3" : "250") +
              "'/></s:AttributeType>";
  }
  const std::string tableFile =
      "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' "
      "xmlns:rs='urn:schemas-microsoft-com:rowset' xmlns:z='#RowsetSchema'><s:Schema id='RowsetSchema'>"
      "<s:ElementType name='row' content='eltOnly'>" + schema + "</s:ElementType></s:Schema><rs:data/></xml>";
  Folder folder;
  const std::string tablePath = folder.Write("Parlivo.XML", tableFile);
  for (std::size_t f = 0; f < ResourceFiles.size(); ++f) {
    const std::string n = std::to_string(f);
    folder.Write("English/" + std::string(ResourceFiles[f]) + ".XML",
                 kHead + StrRes("shared", "from file " + n) + StrRes("own" + n, n) + StrRes("shared", "again " + n) +
                     StrRes("last", n) + kTail);
  }
  std::string bulkScroll, plainScroll;
  TResourceTable bulk, plain;
  bulk.SetAfterScroll([&] { bulkScroll = State(bulk); });
  plain.SetAfterScroll([&] { plainScroll = State(plain); });
  bulk.OpenFromFile(tablePath);
  plain.OpenFromFile(tablePath);
  ImportLanguage(bulk, folder.AppDir(), "English", "Original");
  plain.SuspendViews();
  for (std::string_view file : ResourceFiles) {
    ImportOneByOne(plain, ResourceFilePath(folder.AppDir(), "English", file), std::string(file), "Original");
  }
  plain.ResumeViews();
  EXPECT_EQ(bulk.RowCount(), 6);  // "shared", "last" and the four "own"
  EXPECT_EQ(Take(bulk, bulkScroll), Take(plain, plainScroll));
}

// What the window shows: the same outcome when a pending edit, a read-only table or
// a table without the key fields makes the bulk path step aside.
TEST(ResourceImportTest, UnusualTablesFailAndLandAsStringByString) {
  Folder folder;
  const std::string path = folder.Write("English/vltrcClass.XML", kHead + StrRes("a", "1") + StrRes("b", "2"));
  for (int kind = 0; kind < 2; ++kind) {
    std::string bulkFailure, plainFailure;
    TResourceTable bulk, plain;
    for (TResourceTable* table : {&bulk, &plain}) {
      table->CreateEmpty();
      table->BeginInsert();
      table->SetFieldText("ResFile", "vltrcClass");
      table->SetFieldText("ResID", "a");
      if (kind == 0) table->PostRow();  // then read-only
      if (kind == 0) table->SetReadOnly(true);
    }
    try {
      LoadResourceFile(bulk, path, "vltrcClass", "Original");
    } catch (const std::exception& failure) {
      bulkFailure = failure.what();
    }
    try {
      ImportOneByOne(plain, path, "vltrcClass", "Original");
    } catch (const std::exception& failure) {
      plainFailure = failure.what();
    }
    EXPECT_EQ(bulkFailure, plainFailure) << kind;
    EXPECT_EQ(Take(bulk, ""), Take(plain, "")) << kind;
  }
}

std::string Utf16(const std::u16string& chars, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t c : chars) {
    char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
    out += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return out;
}

std::string Utf32(const std::u32string& chars, bool bigEndian) {
  std::string out = bigEndian ? "\x00\x00\xFE\xFF"s : "\xFF\xFE\x00\x00"s;
  for (char32_t c : chars) {
    for (int k = 0; k < 4; ++k) {
      int shift = bigEndian ? 8 * (3 - k) : 8 * k;
      out += static_cast<char>((c >> shift) & 0xFF);
    }
  }
  return out;
}

TEST(ResourceImportTest, Utf16AndUtf32FilesWithAMarkAreReadAsWhatTheyAre) {
  text::ScopedCodePage utf8("UTF-8");
  const std::u16string text16 =
      u"<?xml version=\"1.1\" encoding=\"utf-16\"?>\r\n<Resources CodePage=\"936\">\r\n"
      u"  <StrRes Name=\"clsTitle\" Text=\"\u6807\u9898 \U0001F600\"/>\r\n</Resources>\r\n";
  const std::u32string text32(text16.begin(), text16.end());  // no pairs before the emoji's
  std::u32string fixed32;
  for (char32_t c : text32) {
    if (c >= 0xD800 && c <= 0xDBFF) continue;  // the emoji as one code point
    fixed32 += (c >= 0xDC00 && c <= 0xDFFF) ? U'\U0001F600' : c;
  }
  Folder folder;
  struct Case {
    const char* name;
    std::string bytes;
    const char* note;
  };
  for (const Case& c :
       {Case{"UTF-16LE", Utf16(text16, false), "UTF-16LE"}, Case{"UTF-16BE", Utf16(text16, true), "UTF-16BE"},
        Case{"UTF-32LE", Utf32(fixed32, false), "UTF-32LE"}, Case{"UTF-32BE", Utf32(fixed32, true), "UTF-32BE"}}) {
    TResourceTable table;
    table.CreateEmpty();
    FileImportNote note =
        LoadResourceFileNoted(table, folder.Write("Chinese/vltrcClass.XML", c.bytes), "vltrcClass", "Translated");
    ASSERT_TRUE(table.FindRow("vltrcClass", "clsTitle")) << c.name;
    EXPECT_EQ(table.FieldText("Translated"), "\xE6\xA0\x87\xE9\xA2\x98 \xF0\x9F\x98\x80") << c.name;
    EXPECT_EQ(note.markedEncoding, c.note);
  }
  // Broken wide text is repaired, not refused: a lone surrogate and an odd last byte.
  EXPECT_EQ(WideToUtf8("\x3D\xD8"
                       "A\x00"
                       "B"s,
                       "UTF-16LE"),
            "\xEF\xBF\xBD"
            "A\xEF\xBF\xBD");
  EXPECT_EQ(WideToUtf8("\x00\x00\x11\x00"s, "UTF-32LE"), "\xEF\xBF\xBD");  // beyond U+10FFFF
}

TEST(ResourceImportTest, ValuesNotInUtf8AreReadInTheNamedCodePageAndSaidSo) {
  text::ScopedCodePage utf8("UTF-8");
  Folder folder;
  struct Case {
    const char* name;
    std::string head;
    std::string text;  // what "Gr\xF6\xDF" "e" becomes
    std::string id;    // what the identifier "\xE9" becomes
    std::string status;
  };
  const std::string bytes = StrRes("ok", "plain") +
                            StrRes("bad",
                                   "Gr\xF6\xDF"
                                   "e") +
                            StrRes("\xE9", "x") + kTail;
  for (const Case& c : {
           Case{"1252", "<Resources CodePage=\"1252\">\r\n",
                "Gr\xC3\xB6\xC3\x9F"
                "e",
                "\xC3\xA9", "vltrcClass: 2 values not UTF-8, read as code page 1252"},
           Case{"1251", "<Resources CodePage=\"1251\">\r\n",
                "Gr\xD1\x86\xD0\xAF"
                "e",
                "\xD0\xB9", "vltrcClass: 2 values not UTF-8, read as code page 1251"},
           Case{"Unknown", "<Resources CodePage=\"4711\">\r\n", "", "",
                "vltrcClass: 2 values not UTF-8 and no known code page, left out"},
           Case{"None", "<Resources>\r\n", "", "", "vltrcClass: 2 values not UTF-8 and no known code page, left out"},
       }) {
    const std::string path = folder.Write("German/vltrcClass.XML", c.head + bytes);
    TResourceTable table;
    table.CreateEmpty();
    ImportReport report;
    FileImportNote note = LoadResourceFileNoted(table, path, "vltrcClass", "Translated");
    if (!note.Empty()) report.notes.push_back(note);
    ASSERT_TRUE(table.FindRow("vltrcClass", "bad")) << c.name;
    EXPECT_EQ(table.FieldText("Translated"), c.text) << c.name;
    if (!c.id.empty()) {
      EXPECT_TRUE(table.FindRow("vltrcClass", c.id)) << c.name;  // the identifier too
    }
    EXPECT_EQ(table.RowCount(), c.id.empty() ? 2 : 3) << c.name;
    EXPECT_EQ(report.StatusText(), c.status) << c.name;
  }
}

TEST(ResourceImportTest, AnotherLanguageEmptiesTheColumnFirstTheSameOneMerges) {
  text::ScopedCodePage utf8("UTF-8");
  Folder folder;
  const std::vector<std::string> files = {"vltrcClass", "vltrcDesgn", "vltrcExports", "vltrcInsp"};
  for (const std::string& file : files) {
    folder.Write("English/" + file + ".XML", kHead + StrRes("one", "One") + StrRes("two", "Two") + kTail);
    folder.Write("German/" + file + ".XML", kHead + StrRes("one", "Eins") + StrRes("two", "Zwei") + kTail);
    folder.Write("French/" + file + ".XML", kHead + StrRes("one", "Un") + kTail);  // lacks "two"
  }
  TResourceTable table;
  table.CreateEmpty();
  ImportLanguage(table, folder.AppDir(), "English", "Original");
  ImportLanguage(table, folder.AppDir(), "German", "Translated");
  // The same language again merges: an edit of a string the files lack stays.
  ASSERT_TRUE(table.FindRow("vltrcInsp", "two"));
  table.BeginEdit();
  table.SetFieldText("Translated", "edited");
  table.PostRow();
  ImportReport report;
  ImportLanguage(table, folder.AppDir(), "German", "Translated", ImportOptions{false}, report);
  EXPECT_FALSE(report.columnEmptied);
  ASSERT_TRUE(table.FindRow("vltrcInsp", "two"));
  EXPECT_EQ(table.FieldText("Translated"), "Zwei");
  // Another language: what it lacks reads as untranslated, not as German.
  ImportLanguage(table, folder.AppDir(), "French", "Translated", ImportOptions{true}, report);
  EXPECT_TRUE(report.columnEmptied);
  EXPECT_EQ(table.RowCount(), 8);
  for (const std::string& file : files) {
    ASSERT_TRUE(table.FindRow(file, "one"));
    EXPECT_EQ(table.FieldText("Translated"), "Un");
    ASSERT_TRUE(table.FindRow(file, "two"));
    EXPECT_TRUE(table.FieldIsNull("Translated"));
    EXPECT_EQ(table.FieldText("Original"), "Two");
  }
  // A language without a folder empties nothing.
  ImportReport failed;
  EXPECT_THROW(ImportLanguage(table, folder.AppDir(), "Arabic", "Translated", ImportOptions{true}, failed),
               std::exception);
  EXPECT_FALSE(failed.columnEmptied);
  EXPECT_EQ(failed.filesMerged, 0u);
  ASSERT_TRUE(table.FindRow("vltrcClass", "one"));
  EXPECT_EQ(table.FieldText("Translated"), "Un");
}

}  // namespace
}  // namespace editor
