// The view's order-statistic list, the key index, the row store and the order
// comparison, each checked against a plain model under many random changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "editor/table/row_order.h"
#include "editor/table/store/key_index.h"
#include "editor/table/store/row_codec.h"
#include "editor/table/store/row_store.h"
#include "editor/table/store/row_store_adoption.h"
#include "editor/table/view_order.h"

namespace editor {
namespace {

std::string RandomWord(std::mt19937& random, int letters) {
  std::string word;
  int length = 1 + static_cast<int>(random() % 4);
  for (int i = 0; i < length; ++i) word.push_back(static_cast<char>("aAbBc"[random() % letters]));
  return word;
}

TEST(CompareOrderTextTest, IgnoresAsciiCaseAndBreaksTiesByBytes) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"10", "2", -1},     // text, not numbers
      {"abc", "ABD", -1},  // case does not decide ...
      {"ABC", "abc", -1},  // ... unless nothing else does
      {"abc", "abc", 0},  {"ab", "abc", -1},    {"B", "a", 1},
      {"", "a", -1},      {"\xC3\xA9", "z", 1},  // bytes beyond ASCII compare as bytes
  };
  for (const Case& c : cases) {
    int result = CompareOrderText(c.a, c.b);
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    int reverse = CompareOrderText(c.b, c.a);
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.b << " vs " << c.a;
  }
}

// The keyed sort must give exactly the order of the row comparison: with a first
// field of few values (ranked) and of many, long shared prefixes, nulls and case
// variants.
TEST(RowOrderTest, KeyedSortAgreesWithTheComparison) {
  std::mt19937 random(3);
  RowStore rows(3);
  std::vector<std::string> files = {"vltrcClass", "VLTRCclass", "vltrcDesgn", "", "vltrcInsp"};
  std::vector<std::optional<std::string>> values;
  for (int i = 0; i < 5000; ++i) {
    std::string file = files[random() % files.size()];
    std::string id = std::string(random() % 3 == 0 ? "prVeryLongSharedPrefixOfIds" : "pr") + RandomWord(random, 5);
    std::optional<std::string> third;
    if (random() % 4 != 0) third = RandomWord(random, 5);
    std::vector<FieldValue> row{std::string_view(file), std::string_view(id),
                                third ? FieldValue(*third) : std::nullopt};
    if (random() % 10 == 0) row[0] = std::nullopt;
    rows.Add(row);
  }
  for (std::vector<std::size_t> fields : {std::vector<std::size_t>{0, 1}, {1, 0}, {2, 0, 1}, {2}, {}}) {
    RowOrder order(rows, fields);
    std::vector<RowId> expected;
    for (RowId row = 0; row < rows.SlotCount(); ++row) expected.push_back(row);
    std::vector<RowId> sorted = expected;
    std::reverse(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end(), [&](RowId a, RowId b) { return order.Less(a, b); });
    order.Sort(sorted);
    EXPECT_EQ(sorted, expected) << fields.size();
  }
}

// The sort by keys must give exactly the order of the row comparison on the ties
// it resolves without it: null and empty texts, texts that differ only in letter
// case (in the first 24 bytes or further on), texts equal for 24 or 48 bytes and
// then different, a byte 0 inside a text, bytes beyond ASCII. Small tables sort on
// one thread, large ones on several.
TEST(RowOrderTest, SortAgreesWithTheComparisonOnTrickyTies) {
  const std::string stretch(24, 'x');
  const std::vector<std::optional<std::string>> values = {
      std::nullopt, "", "abc", "ABC", "aBc", "abC", "abd", "ab",
      stretch, stretch + "a", stretch + "A", stretch + stretch + "b", stretch + stretch + "B",
      stretch.substr(0, 23), stretch.substr(0, 23) + "X", "X" + stretch + "a", "x" + stretch + "A",
      std::string("a\0", 2), std::string("a\0b", 3), "a", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", "zz", "Zz",
      std::string(250, 'q') + "R", std::string(250, 'q') + "r",
  };
  const std::vector<std::string> files = {"vltrcClass", "VLTRCclass", "vltrcInsp"};
  for (std::size_t count : {3000u, 70000u}) {
    std::mt19937 random(static_cast<unsigned>(count));
    RowStore rows(3);
    for (std::size_t i = 0; i < count; ++i) {
      const auto& translated = values[random() % values.size()];
      const auto& id = values[random() % values.size()];
      std::vector<FieldValue> row{translated ? FieldValue(*translated) : std::nullopt,
                                  std::string_view(files[random() % files.size()]),
                                  id ? FieldValue(*id) : std::nullopt};
      rows.Add(row);
    }
    for (std::vector<std::size_t> fields : {std::vector<std::size_t>{0, 1, 2}, {2, 0}, {1}}) {
      RowOrder order(rows, fields);
      std::vector<RowId> expected;
      for (RowId row = 0; row < rows.SlotCount(); ++row) expected.push_back(row);
      std::vector<RowId> sorted = expected;
      std::shuffle(sorted.begin(), sorted.end(), random);
      std::sort(expected.begin(), expected.end(), [&](RowId a, RowId b) { return order.Less(a, b); });
      order.Sort(sorted);
      EXPECT_EQ(sorted, expected) << count << " rows, " << fields.size() << " fields";
    }
  }
}

// Opening checks whether the rows are in order before sorting them, in stretches
// on several threads: a step back anywhere, across a stretch's start too, or rows
// of equal keys out of their added order, must be seen.
TEST(RowOrderTest, TellsRowsInOrderFromRowsOutOfIt) {
  RowStore rows(2);
  for (int i = 0; i < 50000; ++i) {
    std::string key = std::to_string(1000000 + i / 2);  // pairs of equal keys
    rows.Add(std::vector<FieldValue>{std::string_view(key), std::nullopt});
  }
  RowOrder order(rows, {0, 1});
  std::vector<RowId> all;
  for (RowId row = 0; row < rows.SlotCount(); ++row) all.push_back(row);
  EXPECT_TRUE(order.IsSorted(all));
  EXPECT_TRUE(order.IsSorted({}));
  for (std::size_t at : {1u, 16383u, 16384u, 32767u, 49998u}) {
    std::vector<RowId> swapped = all;
    std::swap(swapped[at - 1], swapped[at]);  // at 16384: out of order only across a stretch's start
    EXPECT_FALSE(order.IsSorted(swapped)) << at;
    std::vector<RowId> tie = all;
    std::size_t pair = at - at % 2;
    std::swap(tie[pair], tie[pair + 1]);  // equal keys, ids backwards
    EXPECT_FALSE(order.IsSorted(tie)) << at;
  }
}

TEST(RowStoreTest, KeepsNullsEmptiesAndLongValuesApart) {
  RowStore rows(3);
  std::string longValue(70000, 'x');
  std::vector<FieldValue> values = {std::nullopt, std::string_view(""), std::string_view(longValue)};
  RowId a = rows.Add(values);
  RowId b = rows.Add(std::vector<FieldValue>{std::string_view("one"), std::nullopt, std::string_view("three")});
  EXPECT_FALSE(rows.Get(a, 0).has_value());
  EXPECT_EQ(rows.Get(a, 1), std::optional<std::string_view>(""));
  EXPECT_EQ(rows.Get(a, 2)->size(), 70000u);
  EXPECT_EQ(rows.Get(b, 0), std::optional<std::string_view>("one"));
  EXPECT_EQ(rows.Get(b, 2), std::optional<std::string_view>("three"));
  EXPECT_EQ(rows.TextBytes(), 70000u + 8u);

  // Replace may take its values from the row it replaces.
  rows.Replace(b, std::vector<FieldValue>{rows.Get(b, 2), rows.Get(b, 0), std::nullopt});
  EXPECT_EQ(rows.Get(b, 0), std::optional<std::string_view>("three"));
  EXPECT_EQ(rows.Get(b, 1), std::optional<std::string_view>("one"));
  EXPECT_FALSE(rows.Get(b, 2).has_value());
  rows.Remove(a);
  EXPECT_FALSE(rows.IsLive(a));
  EXPECT_EQ(rows.LiveCount(), 1u);
  EXPECT_EQ(rows.TextBytes(), 8u);
}

// Enough replaces and removes to empty and free slabs many times over.
TEST(RowStoreTest, KeepsEveryValueThroughCompactions) {
  std::mt19937 random(5);
  RowStore rows(2);
  std::vector<std::optional<std::pair<std::string, std::string>>> model;
  auto make = [&] {
    return std::make_pair(std::string(random() % 200, static_cast<char>('a' + random() % 26)),
                          std::to_string(random()));
  };
  for (int i = 0; i < 20000; ++i) {
    auto values = make();
    rows.Add(std::vector<FieldValue>{std::string_view(values.first), std::string_view(values.second)});
    model.push_back(values);
  }
  for (int i = 0; i < 200000; ++i) {
    RowId row = static_cast<RowId>(random() % model.size());
    if (!model[row]) continue;
    if (random() % 50 == 0) {
      rows.Remove(row);
      model[row].reset();
    } else {
      auto values = make();
      rows.Replace(row, std::vector<FieldValue>{std::string_view(values.first), std::string_view(values.second)});
      model[row] = values;
    }
  }
  std::size_t text = 0;
  for (RowId row = 0; row < model.size(); ++row) {
    ASSERT_EQ(rows.IsLive(row), model[row].has_value());
    if (!model[row]) continue;
    ASSERT_EQ(rows.Get(row, 0), std::optional<std::string_view>(model[row]->first));
    ASSERT_EQ(rows.Get(row, 1), std::optional<std::string_view>(model[row]->second));
    text += model[row]->first.size() + model[row]->second.size();
  }
  EXPECT_EQ(rows.TextBytes(), text);
}

// Setting or clearing one field rewrites the row where it lies or moves it: the
// other fields, the wide form of a row with a long value, and the store's byte count
// survive it and the compactions that the freed bytes bring about.
TEST(RowStoreTest, SetAndClearedFieldsSurviveCompactions) {
  std::mt19937 random(9);
  RowStore rows(3);
  using Row = std::vector<std::optional<std::string>>;
  std::vector<std::optional<Row>> model;
  auto make = [&] {
    Row row(3);
    for (auto& value : row) {
      if (random() % 5 == 0) continue;  // null
      value = std::string(random() % 7 == 0 ? 70000 : random() % 150, static_cast<char>('a' + random() % 26));
    }
    return row;
  };
  auto store = [](const Row& row) {
    std::vector<FieldValue> values;
    for (const auto& value : row) values.push_back(value ? FieldValue(*value) : std::nullopt);
    return values;
  };
  for (int i = 0; i < 3000; ++i) {
    model.push_back(make());
    rows.Add(store(*model.back()));
  }
  for (int i = 0; i < 30000; ++i) {
    RowId row = static_cast<RowId>(random() % model.size());
    if (!model[row]) continue;
    switch (random() % 10) {
      case 0:
        rows.Remove(row);
        model[row].reset();
        break;
      case 1:
        model[row] = make();
        rows.Replace(row, store(*model[row]));
        break;
      case 2:
      case 3:
      case 4: {
        std::size_t field = random() % 3;
        // Shorter, longer, empty, or long enough to change the row's form.
        std::string value(random() % 9 == 0 ? 70000 : random() % 200, static_cast<char>('A' + random() % 26));
        rows.SetField(row, field, value);
        (*model[row])[field] = value;
        break;
      }
      default: {
        std::size_t field = random() % 3;
        rows.ClearField(row, field);
        (*model[row])[field].reset();
      }
    }
  }
  std::size_t text = 0;
  for (RowId row = 0; row < model.size(); ++row) {
    ASSERT_EQ(rows.IsLive(row), model[row].has_value());
    if (!model[row]) continue;
    for (std::size_t f = 0; f < 3; ++f) {
      const auto& expected = (*model[row])[f];
      ASSERT_EQ(rows.Get(row, f), expected ? FieldValue(*expected) : std::nullopt) << row << " " << f;
      if (expected) text += expected->size();
    }
  }
  EXPECT_EQ(rows.TextBytes(), text);
}

// Rows taken over from blocks encoded apart: rows edited while the buffer is being
// taken bring about compactions that must leave it alone; the blocks no row took are
// garbage afterwards, and everything survives the compactions that follow.
TEST(RowStoreTest, AdoptedBlocksSurviveCompactionsWhileAndAfterTheyAreTaken) {
  std::mt19937 random(13);
  RowStore rows(3);
  using Row = std::vector<std::optional<std::string>>;
  std::vector<Row> model;
  auto make = [&] {
    Row row(3);
    for (auto& value : row) {
      if (random() % 5 == 0) continue;  // null
      value = std::string(random() % 11 == 0 ? 70000 : random() % 150, static_cast<char>('a' + random() % 26));
    }
    return row;
  };
  auto store = [](const Row& row) {
    std::vector<FieldValue> values;
    for (const auto& value : row) values.push_back(value ? FieldValue(*value) : std::nullopt);
    return values;
  };
  auto edit = [&] {
    RowId row = static_cast<RowId>(random() % model.size());
    std::size_t field = random() % 3;
    std::string value(random() % 300, static_cast<char>('A' + random() % 26));
    rows.SetField(row, field, value);
    model[row][field] = value;
  };
  for (int i = 0; i < 2000; ++i) {
    model.push_back(make());
    rows.Add(store(model.back()));
  }
  std::vector<Row> encoded;
  std::vector<std::size_t> offsets;
  std::size_t size = 0;
  for (int i = 0; i < 3000; ++i) {
    encoded.push_back(make());
    offsets.push_back(size);
    size += row_codec::EncodedSize(store(encoded.back()));
  }
  auto bytes = editor::MakeSystemRoom(size);
  for (std::size_t i = 0; i < encoded.size(); ++i) row_codec::EncodeAt(bytes.get() + offsets[i], store(encoded[i]));
  RowStoreAdoption adoption(rows);
  const std::uint32_t slab = adoption.AdoptBlocks(std::move(bytes), size);
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (i % 4 == 3) continue;  // left untaken
    ASSERT_EQ(adoption.AddAdopted(slab, offsets[i]), model.size());
    model.push_back(encoded[i]);
    for (int k = 0; k < 8; ++k) edit();
  }
  adoption.EndAdopted(slab);
  for (int k = 0; k < 20000; ++k) edit();
  std::size_t text = 0;
  for (RowId row = 0; row < model.size(); ++row) {
    for (std::size_t f = 0; f < 3; ++f) {
      const auto& expected = model[row][f];
      ASSERT_EQ(rows.Get(row, f), expected ? FieldValue(*expected) : std::nullopt) << row << " " << f;
      if (expected) text += expected->size();
    }
  }
  EXPECT_EQ(rows.TextBytes(), text);
  EXPECT_EQ(rows.LiveCount(), model.size());
}

// Blocks made apart for many rows at once (as a merge makes them on several
// threads) leave the store as SetField for each would, through compactions after;
// so do many adopted rows added as one run.
TEST(RowStoreTest, BlocksMadeApartGiveWhatSetFieldAndAddAdoptedGive) {
  std::mt19937 random(29);
  auto value = [&](std::size_t longest) {
    return std::string(random() % 9 == 0 ? 0 : random() % longest, static_cast<char>('a' + random() % 26));
  };
  RowStore apart(4), plain(4);
  const std::string wide(70000, 'w');
  for (int i = 0; i < 3000; ++i) {
    std::vector<std::string> texts{value(40), value(40), value(200), value(200)};
    std::vector<FieldValue> values;
    for (int f = 0; f < 4; ++f) values.push_back(random() % 4 == 0 ? FieldValue() : FieldValue(texts[f]));
    if (i % 500 == 7) values[3] = std::string_view(wide);  // a block of the wide form
    apart.Add(values);
    plain.Add(values);
  }
  // Each row once, a field given a null, shorter, longer or 65535-byte value.
  std::vector<std::string> given(3000);
  std::vector<bool> madeApart(3000);
  RowStoreAdoption adoption(apart);
  std::vector<RowStoreAdoption::Replacement> replacements;
  std::size_t size = 0;
  const std::size_t field = 2;
  for (RowId row = 0; row < 3000; ++row) {
    given[row] = row % 97 == 0 ? std::string(65535, 'q') : value(row % 3 == 0 ? 20 : 400);
    if (std::optional<RowStoreAdoption::Replacement> planned = adoption.PlanReplacement(row, field, given[row])) {
      planned->offset = size;
      size += planned->size;
      replacements.push_back(*planned);
      madeApart[row] = true;
    }
  }
  ASSERT_GT(replacements.size(), 1000u);
  auto bytes = editor::MakeSystemRoom(size + 100);  // room to spare after the blocks
  for (RowStoreAdoption::Replacement& r : replacements) {
    adoption.EncodeReplaced(r.row, field, given[r.row], bytes.get() + r.offset);
  }
  const std::uint32_t slab = adoption.AdoptBlocks(std::move(bytes), size + 100, size);
  for (RowStoreAdoption::Replacement& r : replacements) r.slab = slab;
  std::vector<std::vector<RowStoreAdoption::Replacement>> parts(3);  // as three threads made them
  for (std::size_t k = 0; k < replacements.size(); ++k) parts[k * 3 / replacements.size()].push_back(replacements[k]);
  adoption.AdoptReplacements(parts);
  adoption.EndAdopted(slab);
  for (RowId row = 0; row < 3000; ++row) {
    plain.SetField(row, field, given[row]);
    if (!madeApart[row]) apart.SetField(row, field, given[row]);
  }
  // New rows from one adopted buffer, as a run and one by one.
  std::vector<std::size_t> runOffsets;
  std::string encoded;
  for (int i = 0; i < 500; ++i) {
    const std::string a = value(30), b = value(300);
    runOffsets.push_back(encoded.size());
    RowStore::EncodeTo(encoded, std::vector<FieldValue>{FieldValue(a), std::nullopt, FieldValue(b), FieldValue("")});
  }
  std::size_t runText = 0;
  for (std::size_t k = 0; k < runOffsets.size(); ++k) {
    const std::size_t end = k + 1 < runOffsets.size() ? runOffsets[k + 1] : encoded.size();
    runText += end - runOffsets[k] - (1 + 4 * 2);
  }
  auto copy = [&] {
    auto out = editor::MakeSystemRoom(encoded.size());
    std::memcpy(out.get(), encoded.data(), encoded.size());
    return out;
  };
  const std::uint32_t runSlab = adoption.AdoptBlocks(copy(), encoded.size());
  EXPECT_EQ(adoption.AddAdoptedRun(runSlab, runOffsets, encoded.size(), runText), 3000u);
  adoption.EndAdopted(runSlab);
  RowStoreAdoption plainAdoption(plain);
  const std::uint32_t oneSlab = plainAdoption.AdoptBlocks(copy(), encoded.size());
  for (std::size_t offset : runOffsets) plainAdoption.AddAdopted(oneSlab, offset);
  plainAdoption.EndAdopted(oneSlab);
  for (int k = 0; k < 30000; ++k) {  // compactions move the blocks about
    const RowId row = static_cast<RowId>(random() % 3500);
    const std::size_t f = random() % 4;
    const std::string text = value(300);
    apart.SetField(row, f, text);
    plain.SetField(row, f, text);
  }
  ASSERT_EQ(apart.SlotCount(), plain.SlotCount());
  for (RowId row = 0; row < plain.SlotCount(); ++row) {
    for (std::size_t f = 0; f < 4; ++f) ASSERT_EQ(apart.Get(row, f), plain.Get(row, f)) << row << " " << f;
  }
  EXPECT_EQ(apart.TextBytes(), plain.TextBytes());
  EXPECT_EQ(apart.LiveCount(), plain.LiveCount());
}

TEST(ViewOrderTest, MatchesASortedModelThroughInsertsAndErases) {
  std::mt19937 random(7);
  RowStore rows(1);
  RowOrder order(rows, {0});
  ViewOrder view;
  view.SetOrder(&order);
  std::vector<RowId> model;
  auto check = [&] {
    ASSERT_EQ(view.Size(), model.size());
    std::vector<RowId> listed = view.Rows();
    ASSERT_EQ(listed, model);
    for (std::size_t i = 0; i < model.size(); i += 1 + model.size() / 50) {
      ASSERT_EQ(view.RowAt(view.CursorAt(i)), model[i]);
      ASSERT_EQ(view.PositionOf(view.Locate(model[i])), i);
    }
    if (!model.empty()) {
      ViewOrder::Cursor cursor = view.First();
      std::size_t steps = 1;
      while (view.Next(cursor)) ++steps;
      ASSERT_EQ(steps, model.size());
      ASSERT_EQ(view.RowAt(cursor), model.back());
      while (view.Prior(cursor)) --steps;
      ASSERT_EQ(steps, 1u);
      ASSERT_EQ(view.RowAt(cursor), model.front());
    }
  };
  auto less = [&](RowId a, RowId b) { return order.Less(a, b); };
  auto add = [&] {
    std::string word = RandomWord(random, 5);
    RowId row = rows.Add(std::vector<FieldValue>{std::string_view(word)});
    view.Add(row);
    model.insert(std::lower_bound(model.begin(), model.end(), row, less), row);
    return row;
  };
  // Rows added in bulk are placed by sorting the view again ...
  for (int i = 0; i < 3000; ++i) add();
  check();
  // ... rows added one at a time with positions asked between are placed one by one,
  // enough of them to split blocks many times; erases then empty some.
  for (int i = 0; i < 6000; ++i) {
    RowId row = add();
    ASSERT_EQ(view.RowAt(view.Locate(row)), row);
    if (i % 1000 == 0) check();
  }
  check();
  for (int i = 0; i < 8000; ++i) {
    std::size_t at = random() % model.size();
    // Erase runs from the front now and then, so that whole blocks go.
    if (i % 3 == 0) at = 0;
    view.Erase(model[at]);
    model.erase(model.begin() + at);
    if (i % 1000 == 0) check();
    if (i % 7 == 0) add();  // erases among rows still waiting
  }
  check();
  std::vector<RowId> sorted = model;
  view.Assign(sorted, rows.SlotCount());
  check();
}

// A large view sorts one run per value of its first order field, on several cores:
// the result is the order the comparison gives, with null and empty first fields
// together, values differing only in case apart, and ties in the order of adding.
TEST(ViewOrderTest, ALargeViewSortsByRunsOfItsFirstFieldAsAWhole) {
  std::mt19937 random(3);
  RowStore rows(2);
  RowOrder order(rows, {0, 1});
  ViewOrder view;
  view.SetOrder(&order);
  const std::vector<std::optional<std::string>> firsts = {"vltrcInsp", "vltrcClass", "VLTRCclass", "", std::nullopt,
                                                          "vltrcDesgn"};
  std::vector<RowId> model;
  for (int i = 0; i < 70000; ++i) {
    const auto& first = firsts[random() % firsts.size()];
    std::string second = RandomWord(random, 2);
    RowId row = rows.Add(std::vector<FieldValue>{first ? FieldValue(*first) : std::nullopt, std::string_view(second)});
    view.Add(row);
    model.push_back(row);
  }
  std::sort(model.begin(), model.end(), [&](RowId a, RowId b) { return order.Less(a, b); });
  EXPECT_EQ(view.Rows(), model);
}

TEST(LookupCursorTest, FindsEveryKeyThroughAddsAndRemoves) {
  std::mt19937 random(11);
  RowStore rows(2);
  KeyIndex lookup(rows, 0, 40, 1, 40);
  std::multimap<std::pair<std::string, std::string>, RowId> model;
  std::vector<RowId> live;
  for (int i = 0; i < 20000; ++i) {
    if (live.empty() || random() % 3 != 0) {
      std::string file = RandomWord(random, 2), id = RandomWord(random, 5);
      RowId row = rows.Add(std::vector<FieldValue>{std::string_view(file), std::string_view(id)});
      lookup.Add(row);
      model.emplace(std::make_pair(file, id), row);
      live.push_back(row);
    } else {
      std::size_t at = random() % live.size();
      RowId row = live[at];
      lookup.Remove(row);
      std::pair<std::string, std::string> key{std::string(*rows.Get(row, 0)), std::string(*rows.Get(row, 1))};
      for (auto it = model.lower_bound(key); it != model.upper_bound(key); ++it) {
        if (it->second == row) {
          model.erase(it);
          break;
        }
      }
      rows.Remove(row);
      live.erase(live.begin() + at);
    }
    if (i % 97 == 0) {
      std::string file = RandomWord(random, 2), id = RandomWord(random, 5);
      auto range = model.equal_range({file, id});
      std::optional<RowId> expected;
      for (auto it = range.first; it != range.second; ++it) {
        if (!expected || it->second < *expected) expected = it->second;
      }
      ASSERT_EQ(lookup.Find(file, id, nullptr), expected) << file << "/" << id;
    }
  }
  // The parts of a key stay apart.
  RowId xy = rows.Add(std::vector<FieldValue>{std::string_view("xy"), std::string_view("z")});
  lookup.Add(xy);
  EXPECT_FALSE(lookup.Find("x", "yz", nullptr).has_value());
  EXPECT_EQ(lookup.Find("xy", "z", nullptr), xy);
  // `accept` passes over rows it refuses.
  EXPECT_FALSE(lookup.Find("xy", "z", [xy](RowId row) { return row != xy; }).has_value());
}

// Many rows of one key (a table file may hold them) share one slot: the earliest
// is found at once, removals anywhere in the run keep the rest in order, and
// `accept` walks on to the next.
TEST(LookupCursorTest, AKeysHashIsTheSameInOneStepOrTwoAndKeepsItsPartsApart) {
  const std::string file = "vltrcClass";
  for (std::size_t length = 0; length <= 70; ++length) {
    std::string id;
    for (std::size_t k = 0; k < length; ++k) id += static_cast<char>('!' + (k * 7 + length) % 90);
    EXPECT_EQ(HashKey(file, id), HashKeyId(HashKeyFile(file), id)) << length;
    EXPECT_NE(HashKey(file, id), HashKey(file, id + "x")) << length;
  }
  EXPECT_NE(HashKey("ab", "c"), HashKey("a", "bc"));
  EXPECT_NE(HashKey("", "abc"), HashKey("abc", ""));
}

TEST(LookupCursorTest, RowsSharingAKeyKeepTheirOrderThroughRemoves) {
  RowStore rows(2);
  std::vector<RowId> shared;
  for (int i = 0; i < 1000; ++i) {
    std::string id = i % 3 == 0 ? "other" + std::to_string(i) : "shared";
    RowId row = rows.Add(std::vector<FieldValue>{std::string_view("f"), std::string_view(id)});
    if (id == "shared") shared.push_back(row);
  }
  KeyIndex lookup(rows, 0, 40, 1, 40);
  EXPECT_EQ(lookup.Find("f", "shared", nullptr), shared.front());
  // Remove the first, one in the middle and the last; add a removed one back.
  for (std::size_t at : {std::size_t{0}, shared.size() / 2, shared.size() - 1}) lookup.Remove(shared[at]);
  EXPECT_EQ(lookup.Find("f", "shared", nullptr), shared[1]);
  lookup.Add(shared.front());
  EXPECT_EQ(lookup.Find("f", "shared", nullptr), shared.front());
  const RowId middle = shared[shared.size() / 2];
  EXPECT_EQ(lookup.Find("f", "shared", [&](RowId row) { return row >= middle; }), shared[shared.size() / 2 + 1]);
  EXPECT_FALSE(lookup.Find("f", "shared", [&](RowId row) { return row > shared.back(); }).has_value());
  for (RowId row : shared) lookup.Remove(row);
  EXPECT_FALSE(lookup.Find("f", "shared", nullptr).has_value());
  EXPECT_EQ(lookup.Find("f", "other3", nullptr), RowId{3});
}

}  // namespace
}  // namespace editor
