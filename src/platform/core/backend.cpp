/*
 * Backs surfaces with private anonymous mappings and keeps the process-wide back-end pointer. A
 * mapping lives as long as its HeapMemory object; after drawing, releaseZeroPages drops pages that
 * are zero throughout, without changing what a reader sees. SetBackend has to run before
 * CurrentBackend, which aborts otherwise.
 */
#include "platform/core/backend.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/core/log.h"

namespace platform {
namespace {
Backend* g_backend = nullptr;

// Anonymous pages: the system gives one when it is first written, and reads of the
// others see zeros without taking memory.
class HeapMemory : public SurfaceMemory {
 public:
  // At least one word is asked for, because mmap refuses a length of zero. On failure words_ stays
  // null, which valid() reports.
  explicit HeapMemory(std::size_t words) : bytes_(std::max<std::size_t>(words, 1) * sizeof(std::uint32_t)) {
    void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return;
    // Whole small pages: a huge page would be taken whole at the first write.
    madvise(p, bytes_, MADV_NOHUGEPAGE);
    words_ = static_cast<std::uint32_t*>(p);
  }
  ~HeapMemory() override {
    if (words_) munmap(words_, bytes_);
  }
  HeapMemory(const HeapMemory&) = delete;
  HeapMemory& operator=(const HeapMemory&) = delete;
  bool valid() const { return words_ != nullptr; }
  std::uint32_t* words() override { return words_; }

  void releaseZeroPages(std::size_t first, std::size_t count, std::size_t rows, std::size_t stride) override {
    const std::size_t page = PageBytes(), pages = (bytes_ + page - 1) / page;
    auto* base = reinterpret_cast<unsigned char*>(words_);
    // Runs of zero pages, in ascending order: rows come top to bottom.
    std::size_t runStart = 0, runEnd = 0, last = pages;
    const auto flush = [&] {
      // A dropped private anonymous page reads as zeros again, so only pages already all zero may
      // go.
      if (runEnd > runStart) madvise(base + runStart * page, (runEnd - runStart) * page, MADV_DONTNEED);
      runStart = runEnd = 0;
    };
    for (std::size_t r = 0; r < rows && count; ++r) {
      const std::size_t from = (first + r * stride) * sizeof(std::uint32_t);
      const std::size_t to = std::min(from + count * sizeof(std::uint32_t), bytes_);
      // With 4096-byte pages, first 1000 and count 100 cover bytes 4000 to 4399, so pages 0 and 1
      // are checked whole, pixels outside the box included.
      for (std::size_t p = from / page; p < pages && p * page < to; ++p) {
        if (last != pages && p <= last) continue;  // looked at already
        last = p;
        const std::size_t end = std::min(bytes_, (p + 1) * page);
        const bool zero = std::all_of(base + p * page, base + end, [](unsigned char b) { return b == 0; });
        // An empty run has runEnd 0, so a zero page 0 extends it correctly; a later page starts a
        // new run below.
        if (zero && runEnd == p) {
          ++runEnd;
        } else {
          flush();
          if (zero) runStart = p, runEnd = p + 1;
        }
      }
    }
    flush();
  }

 private:
  static std::size_t PageBytes() {
    static const std::size_t bytes = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return bytes;
  }

  std::size_t bytes_;
  std::uint32_t* words_ = nullptr;
};
}  // namespace

std::unique_ptr<SurfaceMemory> HeapSurfaceMemory(std::size_t words) {
  auto memory = std::make_unique<HeapMemory>(words);
  if (!memory->valid()) return nullptr;
  return memory;
}

// The pointer is not owned: the back end must outlive its use here.
void SetBackend(Backend* backend) { g_backend = backend; }

Backend& CurrentBackend() {
  if (!g_backend) {
    LogFailure("layer", "no back end installed");
    std::abort();
  }
  return *g_backend;
}

}  // namespace platform
