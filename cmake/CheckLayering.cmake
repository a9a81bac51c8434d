# The layering rules, checked on every build (cmake -DSRC=<src dir> -P CheckLayering.cmake):
# the program and the layer's core include no window-system header, nor does an
# API header; the program's shared helpers (common/) and resources include none of
# its subsystems; the layer includes nothing of the program; the core includes no back
# end, no back end another, and no back end reads the core's window records
# (nothing of core/user/: what a back end needs of it is in backend.h and events.h).
set(window_system "#include[ \t]*[<\"](Q[A-Za-z]*|xcb/|X11/|SDL|wayland)")
set(program_dirs shell patterns animation palette sound dialogs common resources)
string(JOIN "|" program_alt ${program_dirs})
set(program_include "#include[ \t]*\"(${program_alt})/")
set(core_records "#include[ \t]*\"platform/core/user/")
set(program_platform "#include[ \t]*\"platform/(core|qt|audio|headless)/")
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
foreach(b ${backends})
  check("platform/${b}/*" "${program_include}" "a back end never includes the program")
  check("platform/${b}/*" "${core_records}" "a back end is told what to show, it never reads the core's records")
  set(others ${backends})
  list(REMOVE_ITEM others ${b})
  string(JOIN "|" others_alt ${others})
  check("platform/${b}/*" "#include[ \t]*\"platform/(${others_alt})/" "a back end never includes another back end")
endforeach()

if(failures)
  message(FATAL_ERROR "Layering rules broken:\n${failures}")
endif()
