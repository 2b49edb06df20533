// Byte sinks for the target report and the console.
#ifndef TURNCONV_BASE_OUTPUT_H_
#define TURNCONV_BASE_OUTPUT_H_

#include <string>
#include <string_view>

namespace turnconv {

/// Where the target report or the console goes. Write and Close throw
/// IoError when the bytes cannot be stored.
class Output {
 public:
  virtual ~Output() = default;
  virtual void Write(std::string_view bytes) = 0;
  virtual void Flush() {}
  virtual void Close() {}
  /// Drops what is gathered and not yet handed on.
  virtual void Discard() {}
};

/// Writes `text` and a line end: console lines end with CR LF.
inline void SayLine(Output& console, std::string_view text) {
  console.Write(text);
  console.Write("\r\n");
}

/// Collects everything in memory.
class StringOutput : public Output {
 public:
  void Write(std::string_view bytes) override { text_.append(bytes); }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace turnconv

#endif  // TURNCONV_BASE_OUTPUT_H_
