#include "driver/workspace.h"

namespace turnconv {

namespace {

class MemoryFileOutput : public Output {
 public:
  explicit MemoryFileOutput(std::string* file) : file_(file) {}
  void Write(std::string_view bytes) override { file_->append(bytes); }

 private:
  std::string* file_;
};

}  // namespace

ReadStatus Workspace::MapFile(const std::string& name, FileBytes* file, int* error_number) {
  auto contents = std::make_shared<std::string>();
  const ReadStatus status = ReadFile(name, contents.get(), error_number);
  file->bytes = *contents;
  file->owner = std::move(contents);
  return status;
}

ReadStatus MemoryWorkspace::ReadFile(const std::string& name, std::string* contents,
                                     int* error_number) {
  *error_number = 0;
  auto it = files.find(name);
  if (it == files.end()) return ReadStatus::kMissing;
  *contents = it->second;
  return ReadStatus::kOk;
}

void MemoryWorkspace::ReplaceFile(const std::string& name, std::string_view contents) {
  files[name] = std::string(contents);
}

std::unique_ptr<Output> MemoryWorkspace::CreateFile(const std::string& name) {
  std::string& file = files[name];
  file.clear();
  return std::make_unique<MemoryFileOutput>(&file);
}

bool MemoryWorkspace::SameFile(const std::string& a, const std::string& b) {
  return a == b && files.count(a) > 0;
}

}  // namespace turnconv
