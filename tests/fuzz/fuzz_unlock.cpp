// The typed-text unlock rule against a plain model of it: the screen opens exactly
// when Return arrives and the password stands unbroken in the last 100 characters.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_check.h"
#include "shell/NKVL.h"

// Input: the password's length (first byte, at most 99), the password, then the
// typed characters (NUL types nothing: no key gives it).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t n = std::min<std::size_t>(data[0] % 100, size - 1);
  std::string password;
  for (std::size_t i = 1; i <= n; ++i)
    if (data[i]) password += static_cast<char>(data[i]);

  char typed[101] = "";
  std::string model;
  for (std::size_t i = 1 + n; i < size; ++i) {
    const int c = data[i];
    if (c == 0) continue;
    model += static_cast<char>(c);
    if (model.size() > 100) model.erase(0, 1);
    const bool expected = c == 13 && model.find(password) != std::string::npos;
    if (c == 13) model.clear();
    FUZZ_CHECK(TypeCharacter(typed, c, password.c_str()) == expected);
    FUZZ_CHECK(std::string(typed) == model);
  }
  return 0;
}
