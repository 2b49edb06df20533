// Target report lines held back so that the bulk of them, the group lines,
// can be converted on other threads while the sections go on reading the
// report, and still reach the target report in order.
#ifndef TURNCONV_DRIVER_TARGET_QUEUE_H_
#define TURNCONV_DRIVER_TARGET_QUEUE_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "driver/output.h"
#include "text/source_report.h"

namespace turnconv {

/// Appends the target line made from one source line to `out`, without a
/// line end. It must depend on the source line alone (no catalogue, no
/// stop, no console): it runs on any thread, in any order.
using LineConverter = void (*)(std::string_view source_line, std::string* out);

/// Makes the target lines of a table's rows, as LineConverter does, where
/// a row's line may also depend on what was settled for the table before
/// it was handed over (and is never changed afterwards): the object is
/// shared by the threads.
class RowConverter {
 public:
  virtual ~RowConverter() = default;
  /// `row` counts the table's rows from 0.
  virtual void Convert(std::size_t row, std::string_view source_line, std::string* out) const = 0;
};

/// Lines go in on one thread (the sections'); they are gathered in pieces
/// of kPiece lines, the rows of a table as one item. A large report's full
/// pieces are converted by worker threads and written by a writer thread
/// as they come; a small report's lines, and every line of a run on one
/// processor, are converted and written on the sections' thread.
class TargetQueue {
 public:
  /// Target lines longer than this are cut, as every target line is.
  static constexpr std::size_t kLineLength = 255;
  static constexpr std::size_t kPiece = 1024;

  /// `threads`: how many threads there may be in all, the sections' one
  /// included; 0 takes three for every four processors this process may
  /// use, at least three (on two or more) and at most eight.
  explicit TargetQueue(unsigned threads = 0) : threads_(threads) {}
  TargetQueue(const TargetQueue&) = delete;
  TargetQueue& operator=(const TargetQueue&) = delete;
  /// Stops the threads; lines not yet written are dropped.
  ~TargetQueue();

  /// Where the lines go. Only while nothing is held.
  void SetOutput(Output* out) { out_ = out; }
  /// As the constructor's argument; before the first line is added.
  void SetThreads(unsigned threads) { threads_ = threads; }

  /// Starts the threads now rather than with the first full piece, for a
  /// report known to be large. The output may be set afterwards.
  void StartEarly();

  /// Nothing held since the last Flush.
  bool empty() const { return !holding_; }

  /// A finished line, cut to kLineLength; the line end is added here.
  void AddLine(std::string_view line);
  /// Lines still to be made, one from each of `count` lines of `report`
  /// numbered from `first` on (a number past the end gives the empty line).
  /// The report must stay in place until they are written.
  void AddConverted(const SourceReport& report, std::size_t first, std::size_t count,
                    std::shared_ptr<const RowConverter> convert);

  /// Returns when every line held is written, each ended by CR LF. A
  /// failure of the output (or of a converter) on any thread is thrown
  /// here; the lines after it are dropped.
  void Flush();

 private:
  struct Item {
    const SourceReport* report;  // null for a finished line
    std::size_t first;  // a finished line's place in the piece's finished text, or a line number
    std::size_t count;  // a finished line's length, or a number of lines
    std::size_t first_row;  // the table row of line `first`
    std::shared_ptr<const RowConverter> convert;
  };
  struct Piece {
    std::vector<Item> items;
    std::size_t lines = 0;
    std::string finished;
    std::string text;  // converted, with line ends
    bool taken = false;
    bool converted = false;
  };

  static void Convert(Piece* piece);
  /// Hands the piece being filled on: to the threads when they run,
  /// otherwise converted and written here. `full`: it holds kPiece lines.
  void Seal(bool full);
  /// Sets the limits that depend on the number of converting threads and
  /// gives that number, 0 for none.
  unsigned PlanThreads();
  bool StartThreads();
  /// The next piece to convert, marked taken; null when there is none
  /// yet. With mutex_ held.
  Piece* NextToConvert();
  /// Converts a taken piece and tells the writer when it is the next.
  void ConvertTaken(Piece* piece);
  /// For this thread while it waits (mutex_ held by `lock`): converts a
  /// piece when there is one to convert, or waits until one is written.
  void ConvertOrWait(std::unique_lock<std::mutex>& lock);
  void ConvertLoop();
  void WriteLoop();
  void StopThreads();
  void Fail(std::exception_ptr failure);

  unsigned threads_;
  Output* out_ = nullptr;
  bool holding_ = false;
  bool threaded_ = false;  // the threads run
  bool no_threads_ = false;  // decided against them for this run
  std::unique_ptr<Piece> filling_;

  // Shared with the threads, under mutex_; on cache lines of their own, so
  // that the threads' locking does not slow down the filling above.
  alignas(64) std::mutex mutex_;
  std::condition_variable to_convert_;  // a piece to convert, or stopping
  std::condition_variable to_write_;    // the first piece converted, or stopping
  std::condition_variable room_;        // a piece written, or a failure
  std::deque<std::unique_ptr<Piece>> pieces_;  // sealed, in order, not yet written
  std::mutex spare_mutex_;
  std::vector<std::string> spare_texts_;  // written text buffers (under spare_mutex_)
  std::size_t most_pieces_ = 0;      // more sealed ones wait for the converters
  std::size_t converted_ahead_ = 0;  // converted ones waiting for the writer, at most
  bool stopping_ = false;
  std::exception_ptr failure_;
  std::vector<std::thread> workers_;
  std::thread writer_;
  std::thread starter_;  // starts the others when they start early
};

}  // namespace turnconv

#endif  // TURNCONV_DRIVER_TARGET_QUEUE_H_
