// nkvl-login-check: checks one attempt at the caller's own login password through
// PAM, so that the lock never waits on a module. Not set-uid: it runs as the
// caller, for the caller's account (pam_unix asks its own helper for the shadow
// entry). Input (descriptor 0): the typed text up to the end of file. Output
// (descriptor 1): the messages the modules give, then the outcome, as records
// (platform/login/login_client.h). What was typed is wiped before it ends.
#include <security/pam_appl.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "platform/login/login_check.h"
#include "platform/login/login_parts.h"

namespace {

using namespace platform::login;

char g_secret[kMaxSecret + 1];

bool WriteAll(const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(1, data, size);
    if (n < 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void Record(char kind, const char* text) {
  const std::size_t length = std::min(std::strlen(text), kMaxRecordText);
  const char head[3] = {kind, static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
  if (WriteAll(head, sizeof head)) WriteAll(text, length);
}

void Wipe(pam_response* responses, int count) {
  for (int i = 0; i < count; ++i) {
    if (!responses[i].resp) continue;
    explicit_bzero(responses[i].resp, std::strlen(responses[i].resp));
    std::free(responses[i].resp);
  }
  std::free(responses);
}

// Every password prompt is answered with what was typed; what the modules tell
// the user goes to the lock; a prompt for visible text (a user name, a code)
// cannot be answered at a lock, so its text is shown and the conversation fails.
// A call with nothing to answer gets no answers at all: a module that only tells
// something need not free them (libpam's own pam_info and pam_error take none).
int Converse(int count, const pam_message** messages, pam_response** out, void*) {
  if (count <= 0 || count > PAM_MAX_NUM_MSG) return PAM_CONV_ERR;
  bool prompts = false;
  for (int i = 0; i < count; ++i) {
    const char* text = messages[i]->msg ? messages[i]->msg : "";
    switch (messages[i]->msg_style) {
      case PAM_PROMPT_ECHO_OFF: prompts = true; break;
      case PAM_ERROR_MSG: Record(kErrorRecord, text); break;
      case PAM_TEXT_INFO: Record(kInfoRecord, text); break;
      case PAM_PROMPT_ECHO_ON: Record(kInfoRecord, text); return PAM_CONV_ERR;
      default: return PAM_CONV_ERR;
    }
  }
  *out = nullptr;
  if (!prompts) return PAM_SUCCESS;
  auto* responses = static_cast<pam_response*>(std::calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
  if (!responses) return PAM_BUF_ERR;
  for (int i = 0; i < count; ++i) {
    if (messages[i]->msg_style != PAM_PROMPT_ECHO_OFF) continue;
    responses[i].resp = strdup(g_secret);
    if (!responses[i].resp) {
      Wipe(responses, count);
      return PAM_BUF_ERR;
    }
  }
  *out = responses;
  return PAM_SUCCESS;
}

// Reads the attempt; false when it is empty, too long or holds a NUL.
bool ReadSecret() {
  std::size_t size = 0;
  for (;;) {
    const ssize_t n = ::read(0, g_secret + size, sizeof g_secret - size);
    if (n < 0) return false;
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
    if (size == sizeof g_secret) return false;  // longer than any attempt
  }
  g_secret[size] = '\0';
  return size > 0 && std::strlen(g_secret) == size;
}

bool Check() {
  if (!ReadSecret()) return false;
  const passwd* account = ::getpwuid(::getuid());
  if (!account || !account->pw_name) return false;
  const pam_conv conversation = {Converse, nullptr};
  pam_handle_t* handle = nullptr;
  int rc = pam_start(NKVL_LOGIN_SERVICE, account->pw_name, &conversation, &handle);
  if (rc != PAM_SUCCESS) return false;
  if (const char* display = std::getenv("DISPLAY")) pam_set_item(handle, PAM_TTY, display);
  rc = pam_authenticate(handle, PAM_DISALLOW_NULL_AUTHTOK);
  // An expired password was still the right one: it is changed after the unlock.
  if (rc == PAM_SUCCESS) {
    rc = pam_acct_mgmt(handle, PAM_DISALLOW_NULL_AUTHTOK);
    if (rc == PAM_NEW_AUTHTOK_REQD) rc = PAM_SUCCESS;
  }
  if (rc == PAM_SUCCESS) pam_setcred(handle, PAM_REFRESH_CRED);  // tickets a module keeps
  // A plain wrong password says nothing; anything else is worth telling.
  else if (rc != PAM_AUTH_ERR) Record(kErrorRecord, pam_strerror(handle, rc));
  pam_end(handle, rc);
  return rc == PAM_SUCCESS;
}

}  // namespace

int main() {
  // Nothing of the attempt in a core file, swap or another process of the user.
  ::prctl(PR_SET_DUMPABLE, 0);
  ::mlock(g_secret, sizeof g_secret);
  std::setlocale(LC_ALL, "");  // the modules' messages in the user's language
  const bool accepted = Check();
  explicit_bzero(g_secret, sizeof g_secret);
  Record(kOutcomeRecord, accepted ? "1" : "0");
  return 0;
}
