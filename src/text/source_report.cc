#include "text/source_report.h"

#include <algorithm>
#include <cstring>

#include "text/words.h"

namespace turnconv {

SourceReport::SourceReport(std::string text) : text_(std::move(text)) {
  end_ = std::min(text_.find('\x1A'), text_.size());
}

std::string_view SourceReport::ReadLine() {
  if (pos_ >= end_) return {};
  const char* base = text_.data();
  std::size_t stop = pos_;
  while (stop < end_ && base[stop] != '\r' && base[stop] != '\n') ++stop;
  const std::size_t start = pos_;
  pos_ = stop;
  if (pos_ < end_) {
    if (base[pos_] == '\r' && pos_ + 1 < end_ && base[pos_ + 1] == '\n') ++pos_;
    ++pos_;
  }
  return std::string_view(base + start, std::min(stop - start, kLineLength));
}

bool SourceReport::MatchesKey(std::string_view line, std::string_view key) {
  std::size_t k = 0;
  for (std::size_t i = 0; i < line.size() && k < key.size(); ++i) {
    if (IsSeparator(line[i])) continue;
    if (line[i] != key[k]) return false;
    ++k;
  }
  return k == key.size();
}

bool SourceReport::SeekKeyFrom(std::string_view key, std::string_view* line) {
  std::string_view current;
  bool matched = false;
  do {
    current = ReadLine();
    matched = MatchesKey(current, key);
  } while (!matched && !AtEndOfReport());
  *line = current;
  if (AtEndOfReport()) {
    Rewind();
    return false;
  }
  return true;
}

bool SourceReport::SeekKey(std::string_view key, std::string_view* line) {
  const bool found = SeekKeyFrom(key, line);
  if (!found) *line = {};
  return found;
}

bool SourceReport::RewindSeekKey(std::string_view key, std::string_view* line) {
  Rewind();
  return SeekKeyFrom(key, line);
}

bool SourceReport::SeekTail(std::string_view key, bool rewind_first,
                            std::string_view* line) {
  if (rewind_first) Rewind();
  std::string_view current;
  bool matched = false;
  do {
    current = ReadLine();
    matched = current.size() >= key.size() &&
              current.substr(current.size() - key.size()) == key;
  } while (!matched && !AtEndOfReport());
  if (AtEndOfReport()) {
    Rewind();
    *line = {};
    return false;
  }
  *line = current;
  return true;
}

}  // namespace turnconv
