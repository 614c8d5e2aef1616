/* A program with 64 MiB of zero-filled data: loading it must cost about
 * that much host memory, not many times more.  main touches one byte. */
volatile char big[64 << 20];

int main(void) {
  big[sizeof big - 1] = 1;
  return big[0];
}
