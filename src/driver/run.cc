#include "driver/run.h"

namespace turnconv {

void Run::SayLine(std::string_view text) {
  console_.Write(text);
  console_.Write("\r\n");
}

namespace {

// Lines held back at most before they are written, which bounds the memory
// a huge report's held-back lines take.
constexpr std::size_t kMostHeldLines = std::size_t{1} << 16;

}  // namespace

void Run::WriteLine(std::string_view line) {
  if (target_ == nullptr) return;
  if (!queue_.empty()) {
    queue_.AddLine(line);
    if (queue_.size() >= kMostHeldLines) FlushTarget();
    return;
  }
  // One write per line: a report has hundreds of thousands of them.
  line_buffer_.assign(line.substr(0, SourceReport::kLineLength));
  line_buffer_.append("\r\n");
  target_->Write(line_buffer_);
}

void Run::WriteConverted(std::string_view source_line, LineConverter convert) {
  if (target_ == nullptr) return;
  queue_.AddConverted(source_line, convert);
  if (queue_.size() >= kMostHeldLines) FlushTarget();
}

void Run::FlushTarget() {
  if (target_ != nullptr) queue_.WriteTo(*target_);
}

bool Run::ReadConsoleLine(std::string* line) {
  console_.Flush();
  return static_cast<bool>(std::getline(input_, *line));
}

void Run::SaveMap() { workspace_.ReplaceFile(MapFileName(), catalogue.EncodeMap()); }

}  // namespace turnconv
