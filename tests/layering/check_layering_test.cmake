# Each layering rule, broken once in a small tree of its own, fails the check and
# names its reason; a tree of includes the rules allow passes.
#   cmake -DCHECK=<CheckLayering.cmake> -DWORK=<scratch dir> -P check_layering_test.cmake

# file | the line that breaks a rule | words of the reason the check gives
set(cases
  "shell/a.cpp|#include <QWidget>|the program calls only the layer"
  "common/a.cpp|#include \"shell/NKVL.h\"|the shared helpers sit below the subsystems"
  "resources/a.cpp|#include \"common/profile_keys.h\"|the resources sit below the program"
  "patterns/a.cpp|#include \"platform/core/backend.h\"|the program sees only the layer's API headers"
  "platform/core/user/window.cpp|#include <xcb/xcb.h>|the core knows no window system"
  "platform/core/a.cpp|#include \"shell/NKVL.h\"|the core never includes the program"
  "platform/core/gdi/a.cpp|#include \"platform/qt/x11.h\"|the core never includes a back end"
  "platform/gdi.h|#include <X11/Xlib.h>|an API header names no window system"
  "platform/audio/a.cpp|#include \"sound/SNDEFECT.h\"|a back end never includes the program"
  "platform/qt/a.cpp|#include \"platform/core/user/window_registry.h\"|never reads the core's records"
  "platform/qt/a.cpp|#include \"platform/audio/sdl_sound.h\"|a back end never includes another back end"
  "platform/headless/a.h|#include \"platform/qt/qt_backend.h\"|a back end never includes another back end"
  "platform/login/a.cpp|#include <xcb/xcb.h>|the login check stands on libc alone"
  "platform/login/a.cpp|#include \"platform/core/log.h\"|the login check stands on libc alone"
  "platform/login/a.cpp|#include \"platform/user.h\"|the login check stands on libc alone"
  "platform/start/a.c|#include <xcb/xcb.h>|the start's reading stands on libc alone"
  "platform/start/a.c|#include \"platform/core/log.h\"|the start's reading stands on libc alone"
  "platform/lock/a.cpp|#include <QRect>|the lock's X-level code takes xcb and plain rectangles"
  "platform/lock/keeper/a.c|#include <SDL2/SDL.h>|the lock's X-level code takes xcb and plain rectangles"
  "platform/lock/a.h|#include \"platform/qt/x11.h\"|the lock's X-level code includes no back end"
  "platform/lock/a.cpp|#include \"platform/core/user/window_registry.h\"|the lock's X-level code never reads the core's records"
  "platform/lock/a.cpp|#include \"shell/NKVL.h\"|the lock's X-level code never includes the program"
  "platform/core/user/window.cpp|#include \"platform/lock/stacking_guard.h\"|the core never includes the lock's X-level code"
  "platform/headless/a.cpp|#include \"platform/lock/keeper_link.h\"|only the desktop back end includes the lock's X-level code"
  "shell/a.cpp|#include \"platform/lock/x_calls.h\"|the program sees only the layer's API headers"
  # The core's order: a lower folder, a lower file of user/, a top header.
  "platform/core/gdi/a.cpp|#include \"platform/core/user/window_registry.h\"|the core runs one way"
  "platform/core/kernel/a.cpp|#include \"platform/core/lock/policy.h\"|the core runs one way"
  "platform/core/user/window_registry.cpp|#include \"platform/core/user/message_queue.h\"|the core runs one way"
  "platform/core/lock/a.cpp|#include \"platform/core/user/message_loop.h\"|the core runs one way"
  "platform/core/backend.h|#include \"platform/core/user/window_registry.h\"|the core runs one way"
  "platform/core/user/stray.cpp|#include \"platform/user.h\"|has no place in the core's order")

# What the rules allow: a back end on the window system and the core's interface,
# the core and the program on the API headers.
set(allowed
  "platform/qt/a.cpp|#include <QWidget>"
  "platform/qt/b.h|#include <xcb/xcb.h>"
  "platform/qt/c.cpp|#include \"platform/core/backend.h\""
  "platform/audio/a.cpp|#include <SDL2/SDL.h>"
  "platform/core/lock/a.cpp|#include \"platform/login/login_check.h\""
  "platform/login/b.cpp|#include \"platform/login/login_check.h\""
  "platform/core/kernel/a.cpp|#include \"platform/start/start_words.h\""
  "platform/lock/a.cpp|#include <xcb/composite.h>"
  "platform/lock/b.cpp|#include \"platform/core/log.h\""
  "platform/qt/d.cpp|#include \"platform/lock/stacking_guard.h\""
  "platform/core/user/window.cpp|#include \"platform/user.h\""
  "platform/core/process_state.cpp|#include \"platform/core/user/window_registry.h\""
  "platform/core/user/window.cpp|#include \"platform/core/lock/policy.h\""
  "platform/core/lock/a.cpp|#include \"platform/core/user/message_queue.h\""
  "platform/core/gdi/a.cpp|#include \"platform/core/handles/handle_table.h\""
  "platform/core/user/icon.cpp|#include \"platform/core/user/window_registry.h\""
  "platform/core/user/menu.cpp|#include \"platform/core/backend.h\""
  "shell/a.cpp|#include \"platform/user.h\""
  "sound/a.cpp|#include \"common/profile_save.h\""
  "common/a.cpp|#include \"resources/texts.h\"")

function(write_tree dir entries)
  file(REMOVE_RECURSE "${dir}")
  foreach(entry ${entries})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 path)
    list(GET parts 1 line)
    file(APPEND "${dir}/${path}" "${line}\n")
  endforeach()
endfunction()

function(run_check dir out_rc out_err)
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${dir} -P ${CHECK} RESULT_VARIABLE rc ERROR_VARIABLE err
                  OUTPUT_QUIET)
  set(${out_rc} "${rc}" PARENT_SCOPE)
  set(${out_err} "${err}" PARENT_SCOPE)
endfunction()

set(problems "")
write_tree("${WORK}/allowed" "${allowed}")
run_check("${WORK}/allowed" rc err)
if(NOT rc EQUAL 0)
  string(APPEND problems "a tree the rules allow fails the check:\n${err}\n")
endif()

set(i 0)
foreach(case ${cases})
  math(EXPR i "${i} + 1")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 path)
  list(GET parts 1 line)
  list(GET parts 2 reason)
  # The allowed tree with one break added: only that break can fail it.
  write_tree("${WORK}/case${i}" "${allowed};${path}|${line}")
  run_check("${WORK}/case${i}" rc err)
  string(FIND "${err}" "${reason}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    string(APPEND problems "${path}: ${line} is not refused with \"${reason}\":\n${err}\n")
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")

if(problems)
  message(FATAL_ERROR "${problems}")
endif()
