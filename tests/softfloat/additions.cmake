# Tests of the binary128 routines and the RISC-V additions.  The additions
# are built once per library variant; binary128 exists only in the
# ISA-simulator variant.  The oracles (MPFR, GMP, the host's binary128 and
# glibc's binary128 functions) are used by the tests only.
find_library(MPFR_LIBRARY mpfr REQUIRED)
find_library(GMP_LIBRARY gmp REQUIRED)
find_library(GMPXX_LIBRARY gmpxx REQUIRED)

function(softfloat_addition_test name source variant)
  add_executable(${name} ${source})
  target_link_libraries(${name} PRIVATE ${variant} GTest::gtest_main
    ${GMPXX_LIBRARY} ${MPFR_LIBRARY} ${GMP_LIBRARY} m)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TEST_BIN_DIR})
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS softfloat TIMEOUT 300)
endfunction()

softfloat_addition_test(softfloat_f128_test f128_test.cpp softfloat_isasim)
softfloat_addition_test(softfloat_riscv_test_isasim riscv_test.cpp softfloat_isasim)
softfloat_addition_test(softfloat_riscv_test_interpreter riscv_test.cpp softfloat_interpreter)
