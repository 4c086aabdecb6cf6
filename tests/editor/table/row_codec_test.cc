// The row block codec: every way of writing a block (whole, spliced into a new
// block, spliced in place) reads back as written and, where it keeps the form a new
// encoding would choose, gives the same bytes (a wide block spliced stays wide).
#include "editor/table/store/row_codec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace editor {
namespace {

using Row = std::vector<std::optional<std::string>>;

std::vector<FieldValue> Values(const Row& row) {
  std::vector<FieldValue> values;
  for (const auto& value : row) values.push_back(value ? FieldValue(*value) : std::nullopt);
  return values;
}

std::string Encode(const Row& row) {
  const std::vector<FieldValue> values = Values(row);
  std::string block(row_codec::EncodedSize(values), '\0');
  row_codec::EncodeAt(block.data(), values);
  return block;
}

void ExpectReads(const std::string& block, const Row& row) {
  std::size_t text = 0;
  for (std::size_t f = 0; f < row.size(); ++f) {
    EXPECT_EQ(row_codec::Get(block.data(), row.size(), f), row[f] ? FieldValue(*row[f]) : std::nullopt) << f;
    if (row[f]) text += row[f]->size();
  }
  std::vector<FieldValue> all(row.size());
  row_codec::GetAll(block.data(), row.size(), all);
  EXPECT_EQ(all, Values(row));
  EXPECT_EQ(row_codec::TextBytes(block.data(), row.size()), text);
  EXPECT_EQ(row_codec::BlockSize(block.data(), row.size()), block.size());
}

TEST(RowCodecTest, BlocksReadBackAndSplicesGiveTheBlockOfTheNewRow) {
  const std::string longest16(65534, 'n'), wide(65535, 'w');
  const std::vector<Row> rows = {
      {std::string("ResFile"), std::string("id"), std::nullopt, std::string("")},
      {std::nullopt, std::nullopt, std::nullopt},
      {std::string(""), std::string("")},
      {std::string("a"), longest16, std::string("b")},  // the longest value of the narrow form
      {std::string("a"), wide, std::nullopt},           // the wide form
      {std::string("\xE4\xB8\xAD\xE6\x96\x87"), std::string("x")},
  };
  const std::vector<std::optional<std::string>> given = {std::nullopt, std::string(""), std::string("s"),
                                                         std::string(300, 'l'), wide};
  for (const Row& row : rows) {
    const std::string block = Encode(row);
    EXPECT_EQ(block[0] != 0, row_codec::IsWide(block.data()));
    ExpectReads(block, row);
    for (std::size_t f = 0; f < row.size(); ++f) {
      for (const auto& value : given) {
        Row changed = row;
        changed[f] = value;
        const std::string expected = Encode(changed);
        const FieldValue v = value ? FieldValue(*value) : std::nullopt;
        const bool sameForm = row_codec::IsWide(block.data()) == row_codec::IsWide(expected.data());
        if (row_codec::FitsInPlace(block.data(), f, v)) {
          std::string inPlace = block;
          const std::size_t freed = row_codec::SpliceInPlace(inPlace.data(), row.size(), f, v);
          inPlace.resize(block.size() - freed);
          ExpectReads(inPlace, changed);
          if (sameForm) {
            EXPECT_EQ(inPlace, expected) << f;
          }
        }
        if (!value) continue;
        const std::optional<std::size_t> size = row_codec::SplicedSize(block.data(), row.size(), f, *value);
        // Only a value too long for the narrow form makes a new block of another form.
        EXPECT_EQ(!size, !row_codec::IsWide(block.data()) && value->size() >= 65535) << f;
        if (!size) continue;
        std::string spliced(*size, '\0');
        row_codec::SpliceTo(block.data(), row.size(), f, *value, spliced.data());
        ExpectReads(spliced, changed);
        if (sameForm) {
          EXPECT_EQ(spliced, expected) << f;
        }
      }
    }
  }
}

}  // namespace
}  // namespace editor
