#include "driver/run.h"

namespace turnconv {

void Run::SayLine(std::string_view text) {
  if (quiet_) return;
  console_.Write(text);
  console_.Write("\r\n");
}

void Run::WriteLine(std::string_view line) {
  if (target_ == nullptr) return;
  if (!queue_.empty()) {
    queue_.AddLine(line);
    return;
  }
  // One write per line: a report has hundreds of thousands of them.
  line_buffer_.assign(line.substr(0, TargetQueue::kLineLength));
  line_buffer_.append("\r\n");
  target_->Write(line_buffer_);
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

void Run::ConvertRows(LineConverter convert, char progress) {
  ConvertRows(std::make_shared<EachLine>(convert), progress);
}

std::size_t Run::ConvertRows(std::shared_ptr<const RowConverter> convert, char progress) {
  const std::size_t first = source.Position();
  const std::size_t rows = source.RowsAhead();
  for (std::size_t i = 0; i <= rows; ++i) source.ReadLine();  // the closing empty line too
  if (target_ != nullptr) queue_.AddConverted(source, first, rows, std::move(convert));
  if (!quiet_) console_.Write(std::string(rows, progress));
  return rows;
}

void Run::FlushTarget() {
  if (target_ != nullptr) queue_.Flush();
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
  if (game_files_ != nullptr)
    game_files_->SaveMap(catalogue.EncodeMap());
  else
    workspace_.ReplaceFile(MapFileName(), catalogue.EncodeMap());
}

}  // namespace turnconv
