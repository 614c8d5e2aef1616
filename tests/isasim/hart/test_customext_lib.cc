// Stands in for "libcustomext.so" in the registry tests: loads, registers
// nothing.
extern "C" {
int hart_test_customext_loaded = 1;
}
