#include "driver/run.h"

namespace turnconv {

void Run::SayLine(std::string_view text) {
  console_.Write(text);
  console_.Write("\r\n");
}

void Run::WriteLine(std::string_view line) {
  if (target_ == nullptr) return;
  target_->Write(line.substr(0, SourceReport::kLineLength));
  target_->Write("\r\n");
}

bool Run::ReadConsoleLine(std::string* line) {
  console_.Flush();
  return static_cast<bool>(std::getline(input_, *line));
}

void Run::SaveMap() { workspace_.ReplaceFile(MapFileName(), catalogue.EncodeMap()); }

}  // namespace turnconv
