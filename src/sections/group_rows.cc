#include "sections/group_rows.h"

#include "sections/report_tables.h"
#include "text/numbers.h"
#include "text/words.h"

namespace turnconv {
namespace {

// The slot of each word kept, by word number; -1 for the words not kept.
constexpr std::array<int, 9> kSlot = [] {
  std::array<int, 9> slots{-1, -1, -1, -1, -1, -1, -1, -1, -1};
  int next = 0;
  for (int k : {group_word::kNumber, group_word::kType, group_word::kArmament,
                group_word::kWeapons, group_word::kMass, group_word::kShips})
    slots[static_cast<std::size_t>(k)] = next++;
  return slots;
}();

}  // namespace

std::string_view GroupRow::Word(std::string_view line, int k) const {
  if (k < 0 || k >= static_cast<int>(kSlot.size()) || kSlot[static_cast<std::size_t>(k)] < 0)
    return {};
  const auto slot = static_cast<std::size_t>(kSlot[static_cast<std::size_t>(k)]);
  return line.substr(start[slot], length[slot]);
}

GroupRow ReadGroupRow(std::string_view line) { return ReadGroupRow(line, SplitWords(line)); }

GroupRow ReadGroupRow(std::string_view line, const WordList& words) {
  GroupRow row;
  row.speed = TextToReal(words[group_word::kSpeed]);
  row.armament = TextToInt(words[group_word::kArmament]);
  row.shields = TextToReal(words[group_word::kShields]);
  row.mass = TextToReal(words[group_word::kMass]);
  for (int k = 1; k < static_cast<int>(kSlot.size()); ++k) {
    const int slot = kSlot[static_cast<std::size_t>(k)];
    if (slot < 0) continue;
    const std::string_view word = words[k];
    if (word.empty()) continue;
    row.start[static_cast<std::size_t>(slot)] = static_cast<std::uint8_t>(word.data() - line.data());
    row.length[static_cast<std::size_t>(slot)] = static_cast<std::uint8_t>(word.size());
  }
  return row;
}

void GroupRows::MakeIndex(const SourceReport& report) {
  // A table's rows may reach one line past the last (an empty first row at
  // the end of the report).
  if (index_.empty()) {
    index_.assign(report.LineCount() + 1, kUnread);
    // Room for a row on every line at once: growing by copies would hold
    // the old rows and the new ones side by side, megabytes on a large
    // report, while pages reserved but never written cost nothing.
    rows_.reserve(report.LineCount() + 1);
  }
}

void GroupRows::Read(const SourceReport& report, std::size_t n, const WordList& words) {
  MakeIndex(report);
  if (n >= index_.size() || index_[n] != kUnread) return;
  index_[n] = static_cast<std::uint32_t>(rows_.size());
  rows_.push_back(ReadGroupRow(report.LineAt(n), words));
}

void GroupRows::Read(const SourceReport& report, std::size_t first, std::size_t count) {
  MakeIndex(report);
  for (std::size_t n = first; n < first + count && n < index_.size(); ++n) {
    if (index_[n] != kUnread) continue;
    index_[n] = static_cast<std::uint32_t>(rows_.size());
    rows_.push_back(ReadGroupRow(report.LineAt(n)));
  }
}

void GroupRows::Clear() {
  index_ = {};
  rows_ = {};
}

}  // namespace turnconv
