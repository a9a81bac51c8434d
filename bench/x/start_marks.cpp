// Loaded into a program with LD_PRELOAD (bench/x/profile.sh): notes when its start
// reaches a few marks, each once, as "mark milliseconds" lines appended to
// $NKVL_MARKS_OUT, the milliseconds counted from $NKVL_MARKS_T0 (the realtime clock
// in seconds, as bash's EPOCHREALTIME gives it just before the exec).
//   main            the libraries are loaded and their constructors have run
//   plugin scan     the toolkit looks for its platform plugins
//   X connection    the toolkit's X display is open
//   locale files    Xlib reads its locale files
//   passwd          the user's entry is looked up
//   input context   the toolkit looks for its input-context plugins
//   keyboard grab   a keyboard grab is answered with success
//   first map       the first window mapped after that grab
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

enum Mark { kMain, kPluginScan, kXConnection, kLocaleFiles, kPasswd, kInputContext, kKeyboardGrab, kFirstMap, kMarks };
constexpr const char* kNames[kMarks] = {"main",   "plugin_scan", "x_connection", "locale_files",
                                        "passwd", "input_context", "keyboard_grab", "first_map"};
bool g_seen[kMarks];

template <class F>
F Next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void Note(Mark m) {
  if (g_seen[m]) return;
  g_seen[m] = true;
  const char* out = std::getenv("NKVL_MARKS_OUT");
  const char* t0 = std::getenv("NKVL_MARKS_T0");
  if (!out || !t0) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const double ms = (static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9 - std::strtod(t0, nullptr)) * 1000;
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%s %.2f\n", kNames[m], ms);
  const int fd = Next<int (*)(const char*, int, ...)>("open")(out, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (write(fd, line, static_cast<std::size_t>(n)) != n) {
    // A lost line is a missing figure.
  }
  close(fd);
}

void Path(const char* p) {
  if (!p) return;
  if (std::strstr(p, "plugins/platforms")) Note(kPluginScan);
  if (std::strstr(p, "X11/locale")) Note(kLocaleFiles);
  if (std::strstr(p, "platforminputcontexts")) Note(kInputContext);
}

int Mode(int flags, va_list args) { return (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, int) : 0; }

}  // namespace

extern "C" {

using Start = int (*)(int (*)(int, char**, char**), int, char**, void (*)(), void (*)(), void (*)(), void*);
int __libc_start_main(int (*main)(int, char**, char**), int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*rtldFini)(), void* stackEnd) {
  Note(kMain);
  return Next<Start>("__libc_start_main")(main, argc, argv, init, fini, rtldFini, stackEnd);
}

DIR* opendir(const char* p) {
  Path(p);
  return Next<DIR* (*)(const char*)>("opendir")(p);
}

FILE* fopen(const char* p, const char* mode) {
  Path(p);
  return Next<FILE* (*)(const char*, const char*)>("fopen")(p, mode);
}

FILE* fopen64(const char* p, const char* mode) {
  Path(p);
  return Next<FILE* (*)(const char*, const char*)>("fopen64")(p, mode);
}

int open(const char* p, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int mode = Mode(flags, args);
  va_end(args);
  Path(p);
  return Next<int (*)(const char*, int, ...)>("open")(p, flags, mode);
}

int open64(const char* p, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int mode = Mode(flags, args);
  va_end(args);
  Path(p);
  return Next<int (*)(const char*, int, ...)>("open64")(p, flags, mode);
}

passwd* getpwuid(uid_t uid) {
  Note(kPasswd);
  return Next<passwd* (*)(uid_t)>("getpwuid")(uid);
}

int getpwuid_r(uid_t uid, passwd* entry, char* buffer, size_t size, passwd** result) {
  Note(kPasswd);
  return Next<int (*)(uid_t, passwd*, char*, size_t, passwd**)>("getpwuid_r")(uid, entry, buffer, size, result);
}

struct _XDisplay;
_XDisplay* XOpenDisplay(const char* name) {
  _XDisplay* d = Next<_XDisplay* (*)(const char*)>("XOpenDisplay")(name);
  Note(kXConnection);
  return d;
}

xcb_grab_keyboard_reply_t* xcb_grab_keyboard_reply(xcb_connection_t* c, xcb_grab_keyboard_cookie_t cookie,
                                                   xcb_generic_error_t** error) {
  using Reply = xcb_grab_keyboard_reply_t* (*)(xcb_connection_t*, xcb_grab_keyboard_cookie_t, xcb_generic_error_t**);
  xcb_grab_keyboard_reply_t* reply = Next<Reply>("xcb_grab_keyboard_reply")(c, cookie, error);
  if (reply && reply->status == XCB_GRAB_STATUS_SUCCESS) Note(kKeyboardGrab);
  return reply;
}

xcb_void_cookie_t xcb_map_window(xcb_connection_t* c, xcb_window_t window) {
  if (g_seen[kKeyboardGrab]) Note(kFirstMap);
  return Next<xcb_void_cookie_t (*)(xcb_connection_t*, xcb_window_t)>("xcb_map_window")(c, window);
}

}  // extern "C"
