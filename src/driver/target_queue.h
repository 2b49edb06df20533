// Target report lines held back so that the bulk of them, the group lines,
// can be converted on several threads and still be written in report order.
#ifndef TURNCONV_DRIVER_TARGET_QUEUE_H_
#define TURNCONV_DRIVER_TARGET_QUEUE_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "driver/output.h"

namespace turnconv {

/// Appends the target line made from one source line to `out`, without a
/// line end. It must depend on the source line alone (no catalogue, no
/// stop, no console): it runs on any thread, in any order.
using LineConverter = void (*)(std::string_view source_line, std::string* out);

class TargetQueue {
 public:
  /// Target lines longer than this are cut, as every target line is.
  static constexpr std::size_t kLineLength = 255;

  /// `threads`: how many threads convert; 0 takes one per processor.
  explicit TargetQueue(unsigned threads = 0) : threads_(threads) {}

  bool empty() const { return items_.empty(); }
  std::size_t size() const { return items_.size(); }

  /// A finished line, cut to kLineLength; the line end is added here.
  void AddLine(std::string_view line);
  /// A line still to be made from `source_line`, whose characters must
  /// stay in place until the queue is written.
  void AddConverted(std::string_view source_line, LineConverter convert);

  /// Converts what is held and writes it all to `out` in order, each line
  /// ended by CR LF. The queue is empty afterwards, also when `out` throws.
  void WriteTo(Output& out);

 private:
  struct Item {
    const char* text;        // the source line; null for a finished line
    std::size_t offset;      // a finished line's place in finished_
    std::size_t length;
    LineConverter convert;
  };

  /// Items [first, last) with their line ends, appended to `out`.
  void ConvertRange(std::size_t first, std::size_t last, std::string* out) const;
  /// False, with nothing written, when no thread could be started.
  bool WriteInParallel(Output& out, unsigned threads);

  unsigned threads_;
  std::vector<Item> items_;
  std::string finished_;
};

}  // namespace turnconv

#endif  // TURNCONV_DRIVER_TARGET_QUEUE_H_
