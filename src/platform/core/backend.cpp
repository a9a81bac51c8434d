/*
 * Keeps a pointer to the installed back end for the core to reach, and supplies zeroed heap memory
 * for surfaces.
 */
#include "platform/core/backend.h"

#include <cstdlib>
#include <vector>

#include "platform/core/log.h"

namespace platform {
namespace {
// Not owned: the installed object must outlive every use through CurrentBackend.
Backend* g_backend = nullptr;

class HeapMemory : public SurfaceMemory {
 public:
  explicit HeapMemory(std::size_t words) : words_(words, 0) {}
  std::uint32_t* words() override { return words_.data(); }

 private:
  // Never resized, so the pointer words() gives stays valid for the object's life.
  std::vector<std::uint32_t> words_;
};
}  // namespace

std::unique_ptr<SurfaceMemory> HeapSurfaceMemory(std::size_t words) { return std::make_unique<HeapMemory>(words); }

void SetBackend(Backend* backend) { g_backend = backend; }

Backend& CurrentBackend() {
  if (!g_backend) {
    LogFailure("layer", "no back end installed");
    std::abort();
  }
  return *g_backend;
}

}  // namespace platform
