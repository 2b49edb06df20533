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

class Workspace {
 public:
  virtual ~Workspace() = default;
  /// Reads a whole file. kMissing when it does not exist; kFailed (with
  /// the error number) when it exists but cannot be read.
  virtual ReadStatus ReadFile(const std::string& name, std::string* contents,
                              int* error_number) = 0;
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
