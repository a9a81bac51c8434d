#include "platform/core/backend.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {
Backend* g_backend = nullptr;
}

void SetBackend(Backend* backend) { g_backend = backend; }

Backend& CurrentBackend() {
  if (!g_backend) {
    std::fprintf(stderr, "window-system layer: no back end installed\n");
    std::abort();
  }
  return *g_backend;
}

}  // namespace platform
