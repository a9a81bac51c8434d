# The layering rules, checked on every build (cmake -DSRC=<src dir> -P CheckLayering.cmake):
# the program and the layer's core include no window-system header, nor does an
# API header; the program's shared helpers (common/) and resources include none of
# its subsystems; the layer includes nothing of the program; the core includes no back
# end, no back end another, and no back end reads the core's window records
# (nothing of core/user/: what a back end needs of it is in backend.h and events.h);
# the login check and the start's reading stand on libc alone (the keeper links
# them too); the lock's X-level code (lock/, the keeper in it) knows no toolkit and
# no back end, and only the desktop back end includes it.
set(window_system "#include[ \t]*[<\"](Q[A-Za-z]*|xcb/|X11/|SDL|wayland)")
set(program_dirs shell patterns animation palette sound dialogs common resources)
string(JOIN "|" program_alt ${program_dirs})
set(program_include "#include[ \t]*\"(${program_alt})/")
set(core_records "#include[ \t]*\"platform/core/user/")
set(program_platform "#include[ \t]*\"platform/(core|qt|audio|headless|login|lock|start)/")
set(toolkit "#include[ \t]*[<\"](Q[A-Za-z]*|SDL)")
set(backends qt audio headless)
string(JOIN "|" backend_alt ${backends})
set(backend_include "#include[ \t]*\"platform/(${backend_alt})/")

set(failures "")
# check(GLOB PATTERN WHY [FLAT]): every file GLOB finds below SRC (FLAT: in that
# folder only) is free of lines that match PATTERN.
function(check glob pattern why)
  if(ARGV3 STREQUAL "FLAT")
    file(GLOB files "${SRC}/${glob}")
  else()
    file(GLOB_RECURSE files "${SRC}/${glob}")
  endif()
  foreach(f ${files})
    file(STRINGS "${f}" hits REGEX "${pattern}")
    foreach(h ${hits})
      string(APPEND failures "  ${f}: ${h}  (${why})\n")
    endforeach()
  endforeach()
  set(failures "${failures}" PARENT_SCOPE)
endfunction()

# The program's shared helpers and its resources sit below every subsystem.
set(subsystems shell patterns animation palette sound dialogs)
string(JOIN "|" subsystem_alt ${subsystems})
check("common/*" "#include[ \t]*\"(${subsystem_alt})/" "the shared helpers sit below the subsystems that use them")
check("resources/*" "#include[ \t]*\"(${subsystem_alt}|common)/" "the resources sit below the program that uses them")
foreach(d ${program_dirs})
  check("${d}/*" "${window_system}" "the program calls only the layer")
  check("${d}/*" "${program_platform}" "the program sees only the layer's API headers")
endforeach()
check("platform/core/*" "${window_system}" "the core knows no window system")
check("platform/core/*" "${program_include}" "the core never includes the program: its texts come through the string table")
check("platform/core/*" "${backend_include}" "the core never includes a back end: it talks to them through backend.h")
check("platform/*.h" "${window_system}" "an API header names no window system: the program includes them" FLAT)
check("platform/login/*" "${window_system}" "the login check stands on libc alone")
check("platform/login/*" "#include[ \t]*\"(platform/[a-z_]+\\.h|platform/(core|qt|audio|headless)/)" "the login check stands on libc alone")
check("platform/start/*" "${window_system}" "the start's reading stands on libc alone")
check("platform/lock/*" "${toolkit}" "the lock's X-level code takes xcb and plain rectangles, no toolkit")
check("platform/lock/*" "#include[ \t]*\"platform/(qt|audio|headless)/" "the lock's X-level code includes no back end: the desktop back end adapts it")
check("platform/lock/*" "${core_records}" "the lock's X-level code never reads the core's records")
check("platform/lock/*" "${program_include}" "the lock's X-level code never includes the program")
check("platform/core/*" "#include[ \t]*\"platform/lock/" "the core never includes the lock's X-level code: the back end calls it")
check("platform/audio/*" "#include[ \t]*\"platform/lock/" "only the desktop back end includes the lock's X-level code")
check("platform/headless/*" "#include[ \t]*\"platform/lock/" "only the desktop back end includes the lock's X-level code")
check("platform/start/*" "#include[ \t]*\"platform/(core|qt|audio|headless|lock|login)/" "the start's reading stands on libc alone")
foreach(b ${backends})
  check("platform/${b}/*" "${program_include}" "a back end never includes the program")
  check("platform/${b}/*" "${core_records}" "a back end is told what to show, it never reads the core's records")
  set(others ${backends})
  list(REMOVE_ITEM others ${b})
  string(JOIN "|" others_alt ${others})
  check("platform/${b}/*" "#include[ \t]*\"platform/(${others_alt})/" "a back end never includes another back end")
endforeach()

# The core runs one way: a file of the core includes only files of its own place
# in this order or of places before it (lowest first). A place is a folder, or a
# file of user/ (its .h and .cpp), or several of them at one level ("a|b"). The
# core's top headers that the back ends see (backend.h, events.h, icon.h, log.h,
# sound_backend.h) have no place: any file may include them, and they include
# nothing that has one. The core's README gives the same order.
set(core_order
  crt kernel handles gdi
  user/window_registry user/presentation user/window_dc user/message_queue user/window_properties
  "user/menu|user/cursor|user/icon|user/string_table"
  lock
  # The user's input reaches the lock's rules (the login password) first.
  user/events
  user/message_loop user/message_box user/window user/focus user/controls user/dialog_manager
  "commdlg|mmsystem"
  process_state)

# core_place(REL OUT): the index of REL's place (a path below platform/core, with
# or without its extension); empty for a file with none.
function(core_place rel out)
  string(REGEX REPLACE "\\.(h|cpp)$" "" stem "${rel}")
  set(i 0)
  foreach(entry ${core_order})
    string(REPLACE "|" ";" alternatives "${entry}")
    foreach(a ${alternatives})
      string(LENGTH "${a}/" n)
      string(SUBSTRING "${stem}/" 0 ${n} head)
      if(stem STREQUAL a OR head STREQUAL "${a}/")
        set(${out} ${i} PARENT_SCOPE)
        return()
      endif()
    endforeach()
    math(EXPR i "${i} + 1")
  endforeach()
  set(${out} "" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE core_files "${SRC}/platform/core/*.h" "${SRC}/platform/core/*.cpp")
foreach(f ${core_files})
  file(RELATIVE_PATH rel "${SRC}/platform/core" "${f}")
  core_place("${rel}" place)
  if(place STREQUAL "" AND rel MATCHES "/")
    string(APPEND failures "  ${f}: has no place in the core's order (core_order here, and the core's README)\n")
  endif()
  file(STRINGS "${f}" hits REGEX "#include[ \t]*\"platform/core/[^\"]+\"")
  foreach(h ${hits})
    string(REGEX REPLACE ".*\"platform/core/([^\"]+)\".*" "\\1" target "${h}")
    core_place("${target}" to)
    if(NOT to STREQUAL "" AND (place STREQUAL "" OR to GREATER place))
      string(APPEND failures "  ${f}: ${h}  (the core runs one way: a file includes none above it in the core's order)\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Layering rules broken:\n${failures}")
endif()
