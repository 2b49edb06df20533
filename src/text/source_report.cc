#include "text/source_report.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/words.h"

namespace turnconv {

namespace {

// The first CR, LF or character 26 in [p, end), or end; `odd` is set when
// a byte before it is a control character (a tab included), DEL or no
// ASCII character. Sixteen characters at a time where the processor
// compares that many at once, else eight: a report has megabytes of them.
const char* FindLineEnd(const char* p, const char* end, bool* odd) {
  bool seen = false;
#if defined(__SSE2__)
  const __m128i crs = _mm_set1_epi8('\r');
  const __m128i lfs = _mm_set1_epi8('\n');
  const __m128i ends = _mm_set1_epi8('\x1A');
  // A blank to '~' moved by 0x60 is -128 to -34 as a signed byte; every
  // other byte lies above.
  const __m128i shift = _mm_set1_epi8(0x60);
  const __m128i last_printable = _mm_set1_epi8(-34);
  unsigned strange_before = 0;
  while (end - p >= 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const int found = _mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, crs), _mm_cmpeq_epi8(chunk, lfs)),
                     _mm_cmpeq_epi8(chunk, ends)));
    const auto strange = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_cmpgt_epi8(_mm_add_epi8(chunk, shift), last_printable)));
    if (found != 0) {
      const int at = std::countr_zero(static_cast<unsigned>(found));
      *odd = strange_before != 0 || (strange & ((1u << at) - 1)) != 0;
      return p + at;
    }
    strange_before |= strange;
    p += 16;
  }
  seen = strange_before != 0;
#endif
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    while (end - p >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, sizeof word);
      const std::uint64_t cr = word ^ (kOnes * '\r');
      const std::uint64_t lf = word ^ (kOnes * '\n');
      const std::uint64_t eof = word ^ (kOnes * '\x1A');
      // The high bit of each byte that is 0 in cr, lf or eof; a borrow can
      // only mark bytes after the first such byte, so the lowest mark is
      // exact.
      const std::uint64_t found =
          (((cr - kOnes) & ~cr) | ((lf - kOnes) & ~lf) | ((eof - kOnes) & ~eof)) & kHighBits;
      // Marks every strange byte, and maybe others after the first one:
      // only whether there is one before the line end is asked.
      const std::uint64_t del = word ^ (kOnes * '\x7F');
      const std::uint64_t strange =
          (word | ((word - kOnes * ' ') & ~word) | ((del - kOnes) & ~del)) & kHighBits;
      if (found != 0) {
        const int at = std::countr_zero(found) >> 3;
        *odd = seen || (at > 0 && (strange & (~std::uint64_t{0} >> (64 - 8 * at))) != 0);
        return p + at;
      }
      seen |= strange != 0;
      p += 8;
    }
  }
  for (; p < end && *p != '\r' && *p != '\n' && *p != '\x1A'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    seen = seen || c < 0x20 || c >= 0x7F;
  }
  *odd = seen;
  return p;
}

// The lines of [base, to) up to the first character 26; gives where they
// end (that character, or to).
const char* IndexLines(const char* base, const char* to, std::vector<SourceReport::Line>* lines) {
  lines->reserve(static_cast<std::size_t>(to - base) / 32 + 16);
  // A line ends at the first CR or LF; an LF right after a CR belongs to
  // the same line end. A character 26 ends the last line and the report.
  for (const char* p = base; p < to;) {
    if (*p == '\x1A') return p;
    bool odd = false;
    const char* stop = FindLineEnd(p, to, &odd);
    const std::size_t length =
        std::min(static_cast<std::size_t>(stop - p), SourceReport::kLineLength);
    std::size_t lead = 0;
    while (lead < length && IsSeparator(p[lead])) ++lead;
    SourceReport::Line line;
    line.start = static_cast<std::uint64_t>(p - base) & ((std::uint64_t{1} << 39) - 1);
    line.plain = odd ? 0u : 1u;
    line.length = static_cast<unsigned char>(length);
    line.first = lead < length ? static_cast<unsigned char>(p[lead]) : 0u;
    line.last = length > 0 ? static_cast<unsigned char>(p[length - 1]) : 0u;
    lines->push_back(line);
    p = stop;
    if (p < to && *p != '\x1A') {  // a 26 is left for the test above
      if (*p == '\r' && p + 1 < to && p[1] == '\n') ++p;
      ++p;
    }
  }
  return to;
}

}  // namespace

SourceReport::SourceReport(std::string text) {
  auto owned = std::make_shared<const std::string>(std::move(text));
  text_ = *owned;
  owner_ = std::move(owned);
  IndexReport();
}

SourceReport::SourceReport(std::string_view text, std::shared_ptr<const void> owner)
    : owner_(std::move(owner)), text_(text) {
  IndexReport();
}

void SourceReport::IndexReport() {
  const char* base = text_.data();
  // One pass on this thread: on the machines measured, threads of their
  // own took longer to start than the index takes to build.
  end_ = static_cast<std::size_t>(IndexLines(base, base + text_.size(), &lines_) - base);
}

std::optional<std::size_t> SourceReport::FindText(std::string_view text,
                                                  std::size_t from) const {
  const std::string_view all(text_.data(), end_);
  std::size_t at = from < lines_.size() ? static_cast<std::size_t>(lines_[from].start) : end_;
  while (true) {
    const std::size_t hit = all.find(text, at);
    if (hit == std::string_view::npos) return std::nullopt;
    // The line the hit lies in: the last one starting at or before it.
    const auto after = std::upper_bound(
        lines_.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines_.size())), lines_.end(),
        hit, [](std::size_t offset, const Line& line) { return offset < line.start; });
    const std::size_t n = static_cast<std::size_t>(after - lines_.begin()) - 1;
    const Line& line = lines_[n];
    if (hit + text.size() <= line.start + line.length) return n;
    // Past the 255 characters kept of a long line, or in a line end.
    if (n + 1 >= lines_.size()) return std::nullopt;
    at = static_cast<std::size_t>(lines_[n + 1].start);
  }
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

std::optional<std::size_t> SourceReport::FindKey(std::string_view key, std::size_t from) const {
  // Looks closer only at lines that begin with the key's first character.
  if (from >= lines_.size()) return std::nullopt;
  if (key.empty()) return from;
  const auto key_first = static_cast<unsigned char>(key[0]);
  for (std::size_t n = from; n < lines_.size(); ++n)
    if (lines_[n].first == key_first && MatchesKey(Text(lines_[n]), key)) return n;
  return std::nullopt;
}

std::optional<std::size_t> SourceReport::FindTail(std::string_view key, std::size_t from) const {
  if (key.empty()) return from < lines_.size() ? std::optional<std::size_t>(from) : std::nullopt;
  // Only lines that end in the key's last character can match. The group
  // tables of every race are searched for over the whole report, one race
  // after the other, so the lines ending in it are listed once.
  const auto last = static_cast<unsigned char>(key.back());
  if (!tails_indexed_[last]) {
    for (std::size_t i = 0; i < lines_.size(); ++i)
      if (lines_[i].length > 0 && lines_[i].last == last) by_last_character_[last].push_back(i);
    tails_indexed_[last] = true;
  }
  const auto& candidates = by_last_character_[last];
  for (auto it = std::lower_bound(candidates.begin(), candidates.end(), from);
       it != candidates.end(); ++it) {
    const std::string_view text = Text(lines_[*it]);
    if (text.size() >= key.size() && text.substr(text.size() - key.size()) == key) return *it;
  }
  return std::nullopt;
}

bool ReportReader::SkipToText(std::string_view text) {
  const std::optional<std::size_t> n = report_->FindText(text, next_);
  next_ = n ? *n : report_->LineCount();
  return n.has_value();
}

bool ReportReader::Found() {
  if (AtEndOfReport()) {
    Rewind();
    return false;
  }
  report_->NoteFound(next_ - 1);
  return true;
}

bool ReportReader::SeekKeyFrom(std::string_view key, std::string_view* line) {
  const std::size_t count = report_->LineCount();
  if (const std::optional<std::size_t> n = report_->FindKey(key, next_)) {
    next_ = *n + 1;
    *line = report_->LineAt(*n);
  } else {
    // The line read last: the report's last line, or none when the search
    // started at the end.
    *line = next_ < count ? report_->LineAt(count - 1) : std::string_view();
    next_ = count;
  }
  return Found();
}

bool ReportReader::SeekKey(std::string_view key, std::string_view* line) {
  const bool found = SeekKeyFrom(key, line);
  if (!found) *line = {};
  return found;
}

bool ReportReader::RewindSeekKey(std::string_view key, std::string_view* line) {
  Rewind();
  return SeekKeyFrom(key, line);
}

bool ReportReader::SeekTail(std::string_view key, bool rewind_first, std::string_view* line) {
  if (rewind_first) Rewind();
  if (key.empty()) {
    // Every line ends in the empty key: the next one matches.
    *line = ReadLine();
  } else if (const std::optional<std::size_t> n = report_->FindTail(key, next_)) {
    next_ = *n + 1;
    *line = report_->LineAt(*n);
  } else {
    next_ = report_->LineCount();  // no match: the search reads to the end
  }
  if (!Found()) {
    *line = {};
    return false;
  }
  return true;
}

}  // namespace turnconv
