// The group lines of other races' tables, cut into words and read once:
// the ship types section reads them, and the other groups section takes
// what was read.
#ifndef TURNCONV_SECTIONS_GROUP_ROWS_H_
#define TURNCONV_SECTIONS_GROUP_ROWS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "sections/report_tables.h"
#include "text/real6.h"
#include "text/source_report.h"
#include "text/words.h"

namespace turnconv {

/// What the ship types and other groups sections take from one group line
/// of another race, in 32 bytes: a large report holds them by the ten
/// thousand, kept from the one section to the other. Its words are places
/// in the line, not copies.
class GroupRow {
 public:
  Real6 speed() const { return Real(0); }
  Real6 shields() const { return Real(1); }
  Real6 mass() const { return Real(2); }
  std::int32_t armament() const { return armament_; }  // as a whole number
  /// Word number, type, armament, weapons, mass or ships of `line`, the
  /// line the row was read from, as SplitWords gives it; the empty text for
  /// any other word.
  std::string_view Word(std::string_view line, int k) const {
    if (k < 0 || k >= static_cast<int>(kSlot.size()) || kSlot[static_cast<std::size_t>(k)] < 0)
      return {};
    const auto slot = static_cast<unsigned>(kSlot[static_cast<std::size_t>(k)]);
    return line.substr(start_[slot], lengths_ >> (5 * slot) & 31);
  }

 private:
  friend GroupRow ReadGroupRow(std::string_view line, const WordList& words);

  // The slot of each word kept, by word number; -1 for the words not kept.
  static constexpr std::array<int, 9> kSlot = [] {
    std::array<int, 9> slots{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    int next = 0;
    for (int k : {group_word::kNumber, group_word::kType, group_word::kArmament,
                  group_word::kWeapons, group_word::kMass, group_word::kShips})
      slots[static_cast<std::size_t>(k)] = next++;
    return slots;
  }();

  Real6 Real(std::size_t i) const {
    return Real6::FromPacked(std::uint64_t{high_[i]} << 32 | low_[i]);
  }

  // No member is given a value here: the rows' room is taken unwritten.
  std::array<std::uint32_t, 3> low_;   // speed, shields, mass: their low four bytes
  std::int32_t armament_;
  // Where the six words lie in the line: a line holds at most 255
  // characters, a word at most 25, its length in five bits.
  std::uint32_t lengths_;
  std::array<std::uint16_t, 3> high_;  // the reals' high two bytes
  std::array<std::uint8_t, 6> start_;
};
static_assert(sizeof(GroupRow) == 32, "a group row takes 32 bytes");

/// Cuts a group line into words and reads its numbers.
GroupRow ReadGroupRow(std::string_view line);
/// Reads the numbers of a group line that SplitWords has cut into `words`.
GroupRow ReadGroupRow(std::string_view line, const WordList& words);

/// The group rows read so far, by their line in the source report. The
/// ship types section reads most of a large report's lines: each row is
/// kept at the place of its line, so that the lines never read (and the
/// memory pages of their places) cost nothing.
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
  const GroupRow& At(std::size_t n) const { return rows_[n]; }
  /// Frees the rows once no section needs them.
  void Clear();

 private:
  bool IsRead(std::size_t n) const { return (read_[n / 64] >> (n % 64) & 1) != 0; }
  // Takes the rows' room on the first read.
  void MakeRoom(const SourceReport& report);
  void Keep(std::size_t n, const GroupRow& row);

  std::size_t lines_ = 0;             // the places: the report's lines and one past
  std::unique_ptr<GroupRow[]> rows_;  // by line number, written when read
  std::vector<std::uint64_t> read_;   // one bit a line: read
};

}  // namespace turnconv

#endif  // TURNCONV_SECTIONS_GROUP_ROWS_H_
