// The source report in memory, with its one shared read position.
#ifndef TURNCONV_TEXT_SOURCE_REPORT_H_
#define TURNCONV_TEXT_SOURCE_REPORT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace turnconv {

/// A source report read once into memory. Lines end at CR, CR LF or a lone
/// LF; a character 26 ends the report. Lines are handed out as views into
/// the report, so searching never copies. The lines are found once, when
/// the report is read, and never change: every search is given the line it
/// starts from and gives the line it found. The sections search the report
/// many times over.
class SourceReport {
 public:
  static constexpr std::size_t kLineLength = 255;

  explicit SourceReport(std::string text);
  /// A report whose bytes `owner` keeps in memory (a file mapped, say).
  SourceReport(std::string_view text, std::shared_ptr<const void> owner);

  /// The report's bytes, as read; every line is a view into them.
  std::string_view Bytes() const { return text_; }
  /// How many lines the report has.
  std::size_t LineCount() const { return lines_.size(); }
  /// Line n (from 0), cut at 255 characters; the empty text past the end.
  std::string_view LineAt(std::size_t n) const {
    return n < lines_.size() ? Text(lines_[n]) : std::string_view();
  }
  /// The rows of a table that starts at line `from`: that line even when it
  /// is empty (or past the end), then every line up to the first empty one
  /// (or the end).
  std::size_t RowsAhead(std::size_t from) const {
    std::size_t n = from + 1;
    while (n < lines_.size() && lines_[n].length > 0) ++n;
    return n - from;
  }
  /// Whether line n holds only blanks and printable ASCII characters (no
  /// tab, control character or byte past ASCII, up to its line end).
  bool IsPlainLine(std::size_t n) const { return n < lines_.size() && lines_[n].plain != 0; }
  /// The first line from `from` on whose text without blanks and tabs
  /// begins with `key` (the empty key: line `from`); none when no line does.
  std::optional<std::size_t> FindKey(std::string_view key, std::size_t from) const;
  /// The first line from `from` on whose last characters are `key`.
  std::optional<std::size_t> FindTail(std::string_view key, std::size_t from) const;
  /// The first line from `from` on whose text (as LineAt gives it) holds
  /// `text`.
  std::optional<std::size_t> FindText(std::string_view text, std::size_t from) const;
  /// Whether the report's last line lacks its line end: the report was
  /// cut inside it (a character 26 ends a line as a line end does).
  bool EndsInsideLine() const {
    return !lines_.empty() && end_ == text_.size() && text_.back() != '\r' && text_.back() != '\n';
  }

  /// The number (from 0) of the last heading or column line a section
  /// found, as its reader noted it; none before any. A stop tells the
  /// player where its section was: a record for that line, never read
  /// back by a section.
  std::optional<std::size_t> LastFound() const { return last_found_; }
  void NoteFound(std::size_t n) const { last_found_ = n; }

  /// True when `line` without blanks and tabs begins with `key`.
  static bool MatchesKey(std::string_view line, std::string_view key);

  /// Where a line lies in the report, in eight bytes: a report has some
  /// hundred thousand lines.
  struct Line {
    std::uint64_t start : 39;  // a report in memory is far below 2^39 bytes
    // Only blanks and printable ASCII characters: no tab, no control
    // character, no byte past ASCII. Most lines are; the damage search
    // looks closer at the others.
    std::uint64_t plain : 1;
    std::uint64_t length : 8;  // already cut at 255
    // The first character that is neither blank nor tab (0 when there is
    // none): a key search looks closer only at lines where it is the key's
    // first character. Sections search the whole report many times over.
    std::uint64_t first : 8;
    std::uint64_t last : 8;  // the last character kept, for tail searches
  };
  static_assert(kLineLength <= 255, "a line's length takes eight bits");

 private:
  std::string_view Text(const Line& line) const {
    return std::string_view(text_.data() + line.start, line.length);
  }

  void IndexReport();

  std::shared_ptr<const void> owner_;  // keeps text_ in memory
  std::string_view text_;
  std::size_t end_ = 0;      // where the lines end: a character 26, or the text's end
  std::vector<Line> lines_;  // up to the first character 26
  mutable std::optional<std::size_t> last_found_;
  // For FindTail: the numbers of the lines that end in each character,
  // ascending; built at the first search for a key ending in it.
  mutable std::array<std::vector<std::size_t>, 256> by_last_character_;
  mutable std::array<bool, 256> tails_indexed_{};  // built for that character
};

/// One section's way through the report: a read position of its own, which
/// it starts where the order of sections puts it and hands back at its
/// end. A search that finds nothing, or finds the report's last line, puts
/// the reader back at the first line, as the sections expect.
class ReportReader {
 public:
  ReportReader(const SourceReport& report, std::size_t start) : report_(&report), next_(start) {}

  /// The next line, cut at 255 characters. At the end: the empty text, and
  /// the position stays at the end. The view lives as long as the report.
  std::string_view ReadLine() {
    if (next_ >= report_->LineCount()) return {};
    return report_->LineAt(next_++);
  }
  /// The number of the line ReadLine gives next, counting from 0.
  std::size_t Position() const { return next_; }
  /// No line left to read.
  bool AtEndOfReport() const { return next_ >= report_->LineCount(); }
  void Rewind() { next_ = 0; }
  /// The rows of a table from the read position on, without reading them
  /// (SourceReport::RowsAhead).
  std::size_t RowsAhead() const { return report_->RowsAhead(next_); }

  /// Moves on to the first line, from the read position on, whose text
  /// holds `text`. At the end, and false, when no line does.
  bool SkipToText(std::string_view text);
  /// Searches on from the read position for a line whose text without
  /// blanks and tabs begins with `key`, and reads it. A miss (also a match
  /// on the last line) rewinds and gives false with an empty `line`.
  bool SeekKey(std::string_view key, std::string_view* line);
  /// Rewinds, then as SeekKey; on a miss `line` is the last line read.
  bool RewindSeekKey(std::string_view key, std::string_view* line);
  /// Searches for a line whose last characters are `key` and reads it,
  /// rewinding first when asked. A miss (also a match on the last line)
  /// rewinds.
  bool SeekTail(std::string_view key, bool rewind_first, std::string_view* line);

 private:
  bool SeekKeyFrom(std::string_view key, std::string_view* line);
  // A match on the last line is a miss, as the end of the report is.
  bool Found();

  const SourceReport* report_;
  std::size_t next_;
};

}  // namespace turnconv

#endif  // TURNCONV_TEXT_SOURCE_REPORT_H_
