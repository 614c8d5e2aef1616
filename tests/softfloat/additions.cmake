# Tests of the binary128 routines and the RISC-V additions.  The additions
# are built once per library variant; binary128 exists only in the
# ISA-simulator variant.  The oracles (MPFR, GMP, the host's binary128
# arithmetic and glibc's binary128 functions) are used by the tests only.
find_library(MPFR_LIBRARY mpfr REQUIRED)
find_library(GMP_LIBRARY gmp REQUIRED)
find_library(GMPXX_LIBRARY gmpxx REQUIRED)

function(softfloat_addition_test target source variant tag)
  add_executable(${target} ${source})
  target_link_libraries(${target} PRIVATE softfloat_${variant} GTest::gtest_main
    ${GMPXX_LIBRARY} ${MPFR_LIBRARY} ${GMP_LIBRARY} m)
  # Host oracles must see the rounding mode and flags at run time.
  target_compile_options(${target} PRIVATE -frounding-math -fsignaling-nans)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${TEST_BIN_DIR})
  gtest_binary(${target}
    TEST_PREFIX "softfloat.${variant}.${tag}."
    PROPERTIES LABELS softfloat TIMEOUT 300
    DISCOVERY_TIMEOUT 60)
endfunction()

softfloat_addition_test(softfloat_f128_test f128_test.cpp isasim f128)
softfloat_addition_test(softfloat_riscv_test_isasim riscv_test.cpp isasim riscv)
softfloat_addition_test(softfloat_riscv_test_interpreter riscv_test.cpp interpreter riscv)
