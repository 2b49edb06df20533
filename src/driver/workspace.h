// The files of the working directory, as the conversion core sees them.
#ifndef TURNCONV_DRIVER_WORKSPACE_H_
#define TURNCONV_DRIVER_WORKSPACE_H_

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "driver/output.h"

namespace turnconv {

enum class ReadStatus { kOk, kMissing, kFailed };

/// A file read whole: its bytes, kept in memory as long as `owner` lives.
struct FileBytes {
  std::string_view bytes;
  std::shared_ptr<const void> owner;
};

class Workspace {
 public:
  virtual ~Workspace() = default;
  /// Reads a whole file. kMissing when it does not exist; kFailed (with
  /// the error number) when it exists but cannot be read.
  virtual ReadStatus ReadFile(const std::string& name, std::string* contents,
                              int* error_number) = 0;
  /// As ReadFile, but a workspace may hand out the file's bytes without
  /// copying them (a report is megabytes). The bytes must not change while
  /// they are kept.
  virtual ReadStatus MapFile(const std::string& name, FileBytes* file, int* error_number);
  /// Replaces a file as a whole, so that no failure leaves it half written.
  /// Throws IoError.
  virtual void ReplaceFile(const std::string& name, std::string_view contents) = 0;
  /// Creates (or truncates) a file for writing. Throws IoError.
  virtual std::unique_ptr<Output> CreateFile(const std::string& name) = 0;
  /// True when both names lead to one existing file.
  virtual bool SameFile(const std::string& a, const std::string& b) = 0;
};

/// Files kept in memory, for tests and fuzzing. A created file grows with
/// every write, so a stopped run leaves what it wrote.
class MemoryWorkspace : public Workspace {
 public:
  std::map<std::string, std::string> files;

  ReadStatus ReadFile(const std::string& name, std::string* contents,
                      int* error_number) override;
  void ReplaceFile(const std::string& name, std::string_view contents) override;
  std::unique_ptr<Output> CreateFile(const std::string& name) override;
  bool SameFile(const std::string& a, const std::string& b) override;
};

}  // namespace turnconv

#endif  // TURNCONV_DRIVER_WORKSPACE_H_
