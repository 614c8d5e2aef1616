# Fails when a library archive contains host floating-point arithmetic,
# conversion or comparison instructions (x86-64): the library must compute
# with integers only.  Usage: cmake -DOBJDUMP=... -DLIBS="a;b" -P no_host_fp.cmake
foreach(lib IN LISTS LIBS)
  execute_process(COMMAND ${OBJDUMP} -d --no-show-raw-insn ${lib}
                  OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot disassemble ${lib}")
  endif()
  string(REGEX MATCHALL
    "\t(v?(add|sub|mul|div|sqrt|min|max|rcp|rsqrt|round)[sp][sd]|v?cvt[a-z0-9]+|v?u?comis[sd]|vfn?m(add|sub)[a-z0-9]+|f(add|sub|mul|div|sqrt|ld|st|ild|ist|com|ucom)[a-z]*) "
    hits "${listing}")
  if(hits)
    list(REMOVE_DUPLICATES hits)
    message(FATAL_ERROR "host floating point in ${lib}: ${hits}")
  endif()
endforeach()
