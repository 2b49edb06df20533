// The group lines of other races' tables, cut into words and read once:
// the ship types section reads them, and the other groups section takes
// what was read.
#ifndef TURNCONV_SECTIONS_GROUP_ROWS_H_
#define TURNCONV_SECTIONS_GROUP_ROWS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/real6.h"
#include "text/source_report.h"
#include "text/words.h"

namespace turnconv {

/// What the ship types and other groups sections take from one group line
/// of another race.
struct GroupRow {
  Real6 speed;                // word 3
  Real6 shields;              // word 6
  Real6 mass;                 // word 7
  std::int32_t armament = 0;  // word 4 as a whole number
  /// Word 1, 2, 4, 5, 7 or 8 of `line`, the line the row was read from, as
  /// SplitWords gives it; the empty text for any other word.
  std::string_view Word(std::string_view line, int k) const;

  // Where those six words lie in the line: a line holds at most 255
  // characters, a word at most 25.
  std::array<std::uint8_t, 6> start{};
  std::array<std::uint8_t, 6> length{};
};

/// Cuts a group line into words and reads its numbers.
GroupRow ReadGroupRow(std::string_view line);
/// Reads the numbers of a group line that SplitWords has cut into `words`.
GroupRow ReadGroupRow(std::string_view line, const WordList& words);

/// The group rows read so far, by their line in the source report.
class GroupRows {
 public:
  /// Reads the lines from `first` on that a table's `count` rows take, each
  /// once: the lines already read are kept as they are.
  void Read(const SourceReport& report, std::size_t first, std::size_t count);
  /// Reads line `n` from the words SplitWords cut it into, unless it was
  /// read: the search for damage cuts every group line before the sections
  /// run, and they take the rows it read.
  void Read(const SourceReport& report, std::size_t n, const WordList& words);
  /// The row of line `n`. REQUIRES: Read has read line `n`.
  const GroupRow& At(std::size_t n) const { return rows_[index_[n]]; }
  /// Frees the rows once no section needs them.
  void Clear();

 private:
  static constexpr std::uint32_t kUnread = UINT32_MAX;
  void MakeIndex(const SourceReport& report);
  std::vector<std::uint32_t> index_;  // by line number: its place in rows_, or kUnread
  std::vector<GroupRow> rows_;
};

}  // namespace turnconv

#endif  // TURNCONV_SECTIONS_GROUP_ROWS_H_
