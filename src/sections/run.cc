#include "sections/run.h"

namespace turnconv {

void TargetWriter::WriteLine(std::string_view line) {
  if (target_ == nullptr) return;
  // One write per line: a report has hundreds of thousands of them.
  line_buffer_.assign(line.substr(0, kLineLength));
  line_buffer_.append("\r\n");
  target_->Write(line_buffer_);
}

std::size_t TargetWriter::ConvertRows(ReportReader& source, const RowConverter& convert) {
  // A large table's rows are written some hundred at a time: a group table
  // can hold most of a report's lines.
  constexpr std::size_t kWriteSize = std::size_t{1} << 16;
  const std::size_t rows = source.RowsAhead();
  for (std::size_t row = 0; row < rows; ++row) {
    const std::string_view line = source.ReadLine();
    if (target_ == nullptr) continue;
    const std::size_t start = rows_text_.size();
    convert.Convert(row, line, &rows_text_);
    if (rows_text_.size() - start > kLineLength) rows_text_.resize(start + kLineLength);
    rows_text_.append("\r\n");
    if (rows_text_.size() >= kWriteSize) WriteRows();
  }
  source.ReadLine();  // the empty line that closes the table
  if (!rows_text_.empty()) WriteRows();
  return rows;
}

void TargetWriter::WriteRows() {
  // Taken out first: after a failed write nothing is left to write again.
  std::string text;
  text.swap(rows_text_);
  target_->Write(text);
  text.clear();
  rows_text_.swap(text);  // its room serves the next rows
}

namespace {

class EachLine : public RowConverter {
 public:
  explicit EachLine(LineConverter convert) : convert_(convert) {}
  void Convert(std::size_t, std::string_view source_line, std::string* out) const override {
    convert_(source_line, out);
  }

 private:
  LineConverter convert_;
};

}  // namespace

void ConvertRows(const SectionContext& section, ReportReader& report, LineConverter convert,
                 char progress) {
  ConvertRows(section, report, EachLine(convert), progress);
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
