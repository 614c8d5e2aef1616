/* A checksum loop: CRC-32 (reflected, polynomial 0xEDB88320) of "123456789"
   must be the standard check value 0xCBF43926, and Adler-32 of "Wikipedia"
   0x11E60398; both are computed again and again. */
static const char digits[] = "123456789";
static const char word[] = "Wikipedia";

static unsigned crc32(const char *s, int n) {
  unsigned crc = 0xffffffffu;
  for (int i = 0; i < n; i++) {
    crc ^= (unsigned char)s[i];
    for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xedb88320u & -(crc & 1u));
  }
  return ~crc;
}

static unsigned adler32(const char *s, int n) {
  unsigned a = 1, b = 0;
  for (int i = 0; i < n; i++) {
    a = (a + (unsigned char)s[i]) % 65521u;
    b = (b + a) % 65521u;
  }
  return (b << 16) | a;
}

int main(void) {
  for (int round = 0; round < 20; round++) {
    if (crc32(digits, 9) != 0xcbf43926u) return 1;
    if (adler32(word, 9) != 0x11e60398u) return 2;
  }
  return 0;
}
