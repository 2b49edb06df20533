#include "sections/run.h"

#include <algorithm>
#include <cstring>

namespace turnconv {

void TargetWriter::WriteLine(std::string_view line) {
  if (target_ == nullptr) return;
  // One write per line: a report has hundreds of thousands of them.
  line_buffer_.assign(line.substr(0, kLineLength));
  line_buffer_.append("\r\n");
  target_->Write(line_buffer_);
}

std::size_t TargetWriter::ConvertRows(ReportReader& source, const RowConverter& convert) {
  // A large table's rows are handed on some hundred at a time: a group
  // table can hold most of a report's lines, and the target gathers what
  // it is given into writes of its own. Pieces of 32 KiB touched fewer
  // pages than pieces of 64 KiB, in the same time.
  constexpr std::size_t kWriteSize = std::size_t{1} << 15;
  const std::size_t rows = source.RowsAhead();
  if (target_ != nullptr && rows_.empty()) rows_.resize(kWriteSize + LineWriter::kSize);
  for (std::size_t row = 0; row < rows; ++row) {
    const std::string_view line = source.ReadLine();
    if (target_ == nullptr) continue;
    char* const at = rows_.data() + rows_used_;
    LineWriter out(at);
    convert.Convert(row, line, &out);
    const std::size_t length = std::min(out.size(), kLineLength);
    static_assert(kLineLength + 2 <= LineWriter::kSize, "the line end fits the line's room");
    std::memcpy(at + length, "\r\n", 2);
    rows_used_ += length + 2;
    if (rows_used_ >= kWriteSize) WriteRows();
  }
  source.ReadLine();  // the empty line that closes the table
  if (rows_used_ > 0) WriteRows();
  return rows;
}

void TargetWriter::WriteRows() {
  // Taken out first: after a failed write nothing is left to write again.
  const std::size_t used = rows_used_;
  rows_used_ = 0;
  target_->Write(std::string_view(rows_.data(), used));
}

std::size_t ConvertRows(const SectionContext& section, ReportReader& report,
                        const RowConverter& convert, char progress) {
  const std::size_t rows = section.target.ConvertRows(report, convert);
  section.progress.Say(std::string(rows, progress));
  return rows;
}

bool Run::ReadConsoleLine(std::string* line) {
  console_.Flush();
  // A reply is a number: a line of thousands of characters is a wrong
  // answer, kept short, and an endless one (a file of zeros given as the
  // input) ends the input rather than the memory.
  constexpr std::size_t kLongestReply = 4096;
  constexpr std::size_t kLongestSkip = std::size_t{1} << 20;
  line->clear();
  bool too_long = false;
  std::size_t skipped = 0;
  std::streambuf* in = input_.rdbuf();
  while (true) {
    const auto c = in == nullptr ? std::char_traits<char>::eof() : in->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      input_.setstate(std::ios::eofbit);
      return !line->empty();
    }
    if (c == '\n') return true;
    if (too_long) {
      if (++skipped > kLongestSkip) return false;
      continue;
    }
    line->push_back(static_cast<char>(c));
    if (line->size() > kLongestReply) {
      too_long = true;
      line->assign("-");  // no number: the prompt asks again
    }
  }
}

void Run::SaveMap() {
  if (map_store_ != nullptr) map_store_->SaveMap(catalogue.EncodeMap());
}

}  // namespace turnconv
