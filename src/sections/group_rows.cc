#include "sections/group_rows.h"

#include <type_traits>

#include "text/numbers.h"

namespace turnconv {

static_assert(WordList::kWordLength < 32, "a word's length is kept in five bits");
static_assert(std::is_trivially_default_constructible_v<GroupRow>,
              "the rows' room is taken without writing it");

GroupRow ReadGroupRow(std::string_view line) { return ReadGroupRow(line, SplitWords(line)); }

GroupRow ReadGroupRow(std::string_view line, const WordList& words) {
  GroupRow row{};
  const Real6 reals[3] = {TextToReal(words[group_word::kSpeed]),
                          TextToReal(words[group_word::kShields]),
                          TextToReal(words[group_word::kMass])};
  for (std::size_t i = 0; i < 3; ++i) {
    row.low_[i] = static_cast<std::uint32_t>(reals[i].Packed());
    row.high_[i] = static_cast<std::uint16_t>(reals[i].Packed() >> 32);
  }
  row.armament_ = TextToInt(words[group_word::kArmament]);
  for (int k = 1; k < static_cast<int>(GroupRow::kSlot.size()); ++k) {
    const int slot = GroupRow::kSlot[static_cast<std::size_t>(k)];
    if (slot < 0) continue;
    const std::string_view word = words[k];
    if (word.empty()) continue;
    row.start_[static_cast<std::size_t>(slot)] = static_cast<std::uint8_t>(word.data() - line.data());
    row.lengths_ |= static_cast<std::uint32_t>(word.size()) << (5 * slot);
  }
  return row;
}

void GroupRows::MakeRoom(const SourceReport& report) {
  if (rows_) return;
  // A table's rows may reach one line past the last (an empty first row
  // at the end of the report). The room is taken once, for every line:
  // the pages of the lines never read are never written and cost
  // nothing, and no row is ever copied, as a growing vector copies them.
  lines_ = report.LineCount() + 1;
  rows_.reset(new GroupRow[lines_]);  // left unwritten
  read_.assign((lines_ + 63) / 64, 0);
}

void GroupRows::Keep(std::size_t n, const GroupRow& row) {
  rows_[n] = row;
  read_[n / 64] |= std::uint64_t{1} << (n % 64);
}

void GroupRows::Read(const SourceReport& report, std::size_t first, std::size_t count) {
  MakeRoom(report);
  for (std::size_t n = first; n < first + count && n < lines_; ++n)
    if (!IsRead(n)) Keep(n, ReadGroupRow(report.LineAt(n)));
}

void GroupRows::Read(const SourceReport& report, std::size_t n, const WordList& words) {
  MakeRoom(report);
  if (n < lines_ && !IsRead(n)) Keep(n, ReadGroupRow(report.LineAt(n), words));
}

void GroupRows::Clear() {
  lines_ = 0;
  rows_.reset();
  read_ = {};
}

}  // namespace turnconv
