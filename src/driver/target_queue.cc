#include "driver/target_queue.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace turnconv {

namespace {

// Lines per piece of work: large enough that a thread spends its time
// converting, small enough that every thread gets a share of a table.
constexpr std::size_t kChunk = 1024;

}  // namespace

void TargetQueue::AddLine(std::string_view line) {
  line = line.substr(0, kLineLength);
  items_.push_back({nullptr, finished_.size(), line.size(), nullptr});
  finished_.append(line);
}

void TargetQueue::AddConverted(std::string_view source_line, LineConverter convert) {
  items_.push_back({source_line.data(), 0, source_line.size(), convert});
}

void TargetQueue::ConvertRange(std::size_t first, std::size_t last, std::string* out) const {
  for (std::size_t i = first; i < last; ++i) {
    const Item& item = items_[i];
    if (item.convert == nullptr) {
      out->append(finished_, item.offset, item.length);
    } else {
      const std::size_t start = out->size();
      item.convert(std::string_view(item.text, item.length), out);
      if (out->size() - start > kLineLength) out->resize(start + kLineLength);
    }
    out->append("\r\n");
  }
}

void TargetQueue::WriteTo(Output& out) {
  struct Clear {
    TargetQueue* queue;
    ~Clear() {
      queue->items_.clear();
      queue->finished_.clear();
    }
  } clear{this};
  if (items_.empty()) return;

  const std::size_t chunks = (items_.size() + kChunk - 1) / kChunk;
  unsigned threads = threads_ != 0 ? threads_ : std::thread::hardware_concurrency();
  // The calling thread writes; the others convert. Small reports are not
  // worth the threads.
  if (threads > 1 && chunks >= 4 &&
      WriteInParallel(out, static_cast<unsigned>(std::min<std::size_t>(threads - 1, chunks))))
    return;
  std::string text;
  for (std::size_t k = 0; k < chunks; ++k) {
    text.clear();
    ConvertRange(k * kChunk, std::min(items_.size(), (k + 1) * kChunk), &text);
    out.Write(text);
  }
}

bool TargetQueue::WriteInParallel(Output& out, unsigned threads) {
  const std::size_t chunks = (items_.size() + kChunk - 1) / kChunk;
  // Converted pieces wait for the writer at most this many ahead, which
  // bounds the memory they take.
  const std::size_t window = 4 * static_cast<std::size_t>(threads);

  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> text;
    std::vector<char> done;
    std::size_t next = 0;     // the next piece to convert
    std::size_t written = 0;  // pieces handed to the output
    bool stopping = false;
    std::exception_ptr failure;
  } shared;
  shared.text.resize(chunks);
  shared.done.assign(chunks, 0);

  const auto work = [&] {
    while (true) {
      std::size_t k = 0;
      {
        std::unique_lock lock(shared.mutex);
        shared.changed.wait(lock, [&] {
          return shared.stopping || shared.next >= chunks ||
                 shared.next < shared.written + window;
        });
        if (shared.stopping || shared.next >= chunks) return;
        k = shared.next++;
      }
      std::string text;
      try {
        ConvertRange(k * kChunk, std::min(items_.size(), (k + 1) * kChunk), &text);
      } catch (...) {
        {
          const std::lock_guard lock(shared.mutex);
          if (!shared.failure) shared.failure = std::current_exception();
          shared.stopping = true;
        }
        shared.changed.notify_all();
        return;
      }
      {
        const std::lock_guard lock(shared.mutex);
        shared.text[k] = std::move(text);
        shared.done[k] = 1;
      }
      shared.changed.notify_all();
    }
  };

  struct Workers {
    Shared& shared;
    std::vector<std::thread> threads;
    ~Workers() {
      {
        const std::lock_guard lock(shared.mutex);
        shared.stopping = true;
      }
      shared.changed.notify_all();
      for (std::thread& t : threads) t.join();
    }
  } workers{shared, {}};
  for (unsigned i = 0; i < threads; ++i) {
    try {
      workers.threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer threads than asked for: those that started do the work
    }
  }
  if (workers.threads.empty()) return false;  // no thread at all

  for (std::size_t k = 0; k < chunks; ++k) {
    std::string text;
    std::exception_ptr failure;
    {
      std::unique_lock lock(shared.mutex);
      shared.changed.wait(lock, [&] { return shared.done[k] != 0 || shared.failure; });
      if (shared.done[k] != 0) {
        text = std::move(shared.text[k]);
        shared.written = k + 1;
      } else {
        failure = shared.failure;
      }
    }
    if (failure) std::rethrow_exception(failure);
    shared.changed.notify_all();
    out.Write(text);
  }
  return true;
}

}  // namespace turnconv
