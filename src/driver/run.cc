#include "driver/run.h"

namespace turnconv {

void Run::SayLine(std::string_view text) {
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
  line_buffer_.assign(line.substr(0, SourceReport::kLineLength));
  line_buffer_.append("\r\n");
  target_->Write(line_buffer_);
}

void Run::ConvertRows(LineConverter convert, char progress) {
  const std::size_t first = source.Position();
  std::size_t rows = 0;
  std::string_view line = source.ReadLine();
  do {
    ++rows;
    line = source.ReadLine();
  } while (!line.empty());
  if (target_ != nullptr) queue_.AddConverted(source, first, rows, convert);
  console_.Write(std::string(rows, progress));
}

void Run::FlushTarget() {
  if (target_ != nullptr) queue_.Flush();
}

bool Run::ReadConsoleLine(std::string* line) {
  console_.Flush();
  return static_cast<bool>(std::getline(input_, *line));
}

void Run::SaveMap() { workspace_.ReplaceFile(MapFileName(), catalogue.EncodeMap()); }

}  // namespace turnconv
