#include "platform/core/lock/cover.h"

namespace platform {
namespace {
bool g_hideDesktop = false;
}  // namespace

void SetHideDesktop(bool on) { g_hideDesktop = on; }
bool HidesDesktop() { return g_hideDesktop; }

}  // namespace platform
