// SetLockPassword (user.h): the back end is told, the core keeps no copy.
#include <cstring>

#include "platform/core/backend.h"
#include "platform/user.h"

void SetLockPassword(LPCSTR password) {
  platform::CurrentBackend().setLockPassword(password ? std::string_view(password, std::strlen(password))
                                                      : std::string_view());
}
