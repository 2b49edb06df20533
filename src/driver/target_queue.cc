#include "driver/target_queue.h"

#include <algorithm>
#include <system_error>

#if defined(__linux__)
#include <sched.h>
#endif

namespace turnconv {

namespace {

// The processors this process may run on: a run pinned to one processor
// (a virtual machine's, or by the user) gains nothing from threads, and
// switching among them costs it a tenth of its time.
unsigned UsableProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  return std::thread::hardware_concurrency();
}

}  // namespace

TargetQueue::~TargetQueue() { StopThreads(); }

void TargetQueue::AddLine(std::string_view line) {
  if (!filling_) filling_ = std::make_unique<Piece>();
  line = line.substr(0, kLineLength);
  filling_->items.push_back({nullptr, filling_->finished.size(), line.size(), 0, nullptr});
  filling_->finished.append(line);
  holding_ = true;
  if (++filling_->lines >= kPiece) Seal(true);
}

void TargetQueue::AddConverted(const SourceReport& report, std::size_t first,
                               std::size_t count, std::shared_ptr<const RowConverter> convert) {
  std::size_t row = 0;
  while (count > 0) {
    if (!filling_) filling_ = std::make_unique<Piece>();
    const std::size_t taken = std::min(count, kPiece - filling_->lines);
    filling_->items.push_back({&report, first, taken, row, convert});
    holding_ = true;
    first += taken;
    row += taken;
    count -= taken;
    filling_->lines += taken;
    if (filling_->lines >= kPiece) Seal(true);
  }
}

void TargetQueue::Convert(Piece* piece) {
  // A converted group line is about twice as long as its source line.
  std::size_t expected = piece->finished.size();
  for (const Item& item : piece->items) {
    expected += 2 * item.count;
    if (item.report != nullptr)
      for (std::size_t n = item.first; n < item.first + item.count; ++n)
        expected += 2 * item.report->LineAt(n).size();
  }
  std::string& out = piece->text;
  out.reserve(expected);
  for (const Item& item : piece->items) {
    if (item.report == nullptr) {
      out.append(piece->finished, item.first, item.count);
      out.append("\r\n");
      continue;
    }
    for (std::size_t i = 0; i < item.count; ++i) {
      const std::size_t start = out.size();
      item.convert->Convert(item.first_row + i, item.report->LineAt(item.first + i), &out);
      if (out.size() - start > kLineLength) out.resize(start + kLineLength);
      out.append("\r\n");
    }
  }
}

void TargetQueue::Seal(bool full) {
  if (!filling_ || filling_->items.empty()) return;
  std::unique_ptr<Piece> piece = std::move(filling_);
  // Threads start with the first full piece: a report whose held lines
  // fill none is not worth them.
  if (full && !threaded_ && !no_threads_ && !StartThreads()) no_threads_ = true;
  if (!threaded_) {
    Convert(piece.get());
    if (out_ != nullptr) out_->Write(piece->text);
    return;
  }
  {
    std::unique_lock lock(mutex_);
    // A sealed piece takes little room until it is converted; only when the
    // converters are far behind does the filling wait for them.
    while (pieces_.size() >= most_pieces_ && !failure_) ConvertOrWait(lock);
    if (failure_) return;  // nothing more is written; Flush reports why
    pieces_.push_back(std::move(piece));
  }
  // Each wakes only the threads that can use it: a thousand lines per
  // piece is little work, and waking every thread for each costs more.
  to_convert_.notify_one();
}

unsigned TargetQueue::PlanThreads() {
  // One thread goes on with the sections, one writes, the rest convert.
  // Left to itself, it leaves a quarter of the processors to the rest of
  // the machine: the sections' thread is the one everything waits for,
  // and it slows down badly when every processor is busy converting.
  // Two processors still gain from a writer and one converter beside the
  // sections' thread: the writer mostly waits for the system. Past eight
  // threads the sections' thread and the writer are the limit, and more
  // converters only cost processor time (measured on the largest report).
  unsigned threads = threads_;
  if (threads == 0) {
    const unsigned processors = UsableProcessors();
    threads = processors <= 1 ? 1 : std::clamp(processors - processors / 4, 3u, 8u);
  }
  if (threads < 3) return 0;
  const unsigned converters = threads - 2;
  // Room for every converter to be a piece or two ahead of a slow one.
  converted_ahead_ = 2 * static_cast<std::size_t>(converters) + 6;
  most_pieces_ = 16 * converted_ahead_;
  // The writer keeps written buffers here without allocating: memory that
  // runs out on its thread would end the process instead of the run.
  spare_texts_.reserve(converted_ahead_ + 2);
  return converters;
}

void TargetQueue::StartEarly() {
  if (threaded_ || no_threads_ || starter_.joinable()) return;
  const unsigned converters = PlanThreads();
  if (converters == 0) {
    no_threads_ = true;
    return;
  }
  // Starting a thread takes a while: a thread of its own starts them while
  // this one goes on.
  try {
    starter_ = std::thread([this, converters] {
      try {
        writer_ = std::thread(&TargetQueue::WriteLoop, this);
        for (unsigned i = 0; i < converters; ++i)
          workers_.emplace_back(&TargetQueue::ConvertLoop, this);
      } catch (const std::system_error&) {
      }
    });
  } catch (const std::system_error&) {
  }
}

bool TargetQueue::StartThreads() {
  if (starter_.joinable()) {
    starter_.join();
    if (!writer_.joinable() || workers_.empty()) {
      StopThreads();
      return false;
    }
    threaded_ = true;
    return true;
  }
  const unsigned converters = PlanThreads();
  if (converters == 0) return false;
  try {
    writer_ = std::thread(&TargetQueue::WriteLoop, this);
    for (unsigned i = 0; i < converters; ++i)
      workers_.emplace_back(&TargetQueue::ConvertLoop, this);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: enough when a writer and one converter
    // started.
    if (!writer_.joinable() || workers_.empty()) {
      StopThreads();
      return false;
    }
  }
  threaded_ = true;
  return true;
}

TargetQueue::Piece* TargetQueue::NextToConvert() {
  // Converted text waits for the writer: at most converted_ahead_ pieces
  // from the one it writes next are converted.
  std::size_t ahead = 0;
  for (const auto& p : pieces_) {
    if (ahead++ >= converted_ahead_) break;
    if (!p->taken) {
      p->taken = true;
      return p.get();
    }
  }
  return nullptr;
}

void TargetQueue::ConvertTaken(Piece* piece) {
  {
    // Converted text goes into a buffer that was written before, when there
    // is one: fresh memory for every piece is much slower to fill.
    const std::lock_guard lock(spare_mutex_);
    if (!spare_texts_.empty()) {
      piece->text = std::move(spare_texts_.back());
      spare_texts_.pop_back();
    }
  }
  try {
    Convert(piece);
  } catch (...) {
    Fail(std::current_exception());
  }
  bool first = false;
  {
    const std::lock_guard lock(mutex_);
    piece->converted = true;
    first = piece == pieces_.front().get();
  }
  if (first) to_write_.notify_one();
}

void TargetQueue::ConvertOrWait(std::unique_lock<std::mutex>& lock) {
  if (Piece* piece = NextToConvert()) {
    lock.unlock();
    ConvertTaken(piece);
    lock.lock();
  } else {
    room_.wait(lock);
  }
}

void TargetQueue::ConvertLoop() {
  while (true) {
    Piece* piece = nullptr;
    {
      std::unique_lock lock(mutex_);
      to_convert_.wait(lock, [&] {
        if (stopping_) return true;
        piece = NextToConvert();
        return piece != nullptr;
      });
      if (stopping_) return;
    }
    ConvertTaken(piece);
  }
}

void TargetQueue::WriteLoop() {
  while (true) {
    Piece* piece = nullptr;
    bool failed = false;
    {
      std::unique_lock lock(mutex_);
      to_write_.wait(lock, [&] {
        return stopping_ || (!pieces_.empty() && pieces_.front()->converted);
      });
      if (stopping_) return;
      // The piece stays in the queue until it is written: Flush waits for it.
      piece = pieces_.front().get();
      failed = failure_ != nullptr;
    }
    if (!failed) {
      try {
        out_->Write(piece->text);
      } catch (...) {
        Fail(std::current_exception());
      }
    }
    std::unique_ptr<Piece> written;
    {
      const std::lock_guard lock(mutex_);
      written = std::move(pieces_.front());
      pieces_.pop_front();
    }
    // One more piece may be converted now; the filling may go on.
    to_convert_.notify_one();
    room_.notify_one();
    // Written text buffers are used again, so that their memory is not
    // handed back and faulted in anew for every piece.
    written->text.clear();
    const std::lock_guard lock(spare_mutex_);
    if (spare_texts_.size() < converted_ahead_ + 2) spare_texts_.push_back(std::move(written->text));
  }
}

void TargetQueue::Fail(std::exception_ptr failure) {
  {
    const std::lock_guard lock(mutex_);
    if (!failure_) failure_ = failure;
  }
  to_write_.notify_all();
  room_.notify_all();
}

void TargetQueue::Flush() {
  holding_ = false;
  Seal(false);
  if (!threaded_) return;
  std::exception_ptr failure;
  {
    // Nothing is left to fill: this thread converts too, until the writer
    // is done.
    std::unique_lock lock(mutex_);
    while (!pieces_.empty()) ConvertOrWait(lock);
    failure = failure_;
    failure_ = nullptr;
  }
  if (failure) std::rethrow_exception(failure);
}

void TargetQueue::StopThreads() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  if (starter_.joinable()) starter_.join();
  to_convert_.notify_all();
  to_write_.notify_all();
  room_.notify_all();
  for (std::thread& t : workers_) t.join();
  workers_.clear();
  if (writer_.joinable()) writer_.join();
  threaded_ = false;
}

}  // namespace turnconv
