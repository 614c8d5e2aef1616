/* Sorts 300 pseudo-random words with a recursive quicksort and checks the
   result: ascending order, and the same sum and xor as before. */
#define N 300

static unsigned long a[N];

static void quicksort(unsigned long *v, long lo, long hi) {
  while (lo < hi) {
    unsigned long pivot = v[(lo + hi) / 2];
    long i = lo, j = hi;
    while (i <= j) {
      while (v[i] < pivot) i++;
      while (v[j] > pivot) j--;
      if (i <= j) {
        unsigned long t = v[i];
        v[i] = v[j];
        v[j] = t;
        i++;
        j--;
      }
    }
    if (j - lo < hi - i) {
      quicksort(v, lo, j);
      lo = i;
    } else {
      quicksort(v, i, hi);
      hi = j;
    }
  }
}

int main(void) {
  unsigned long x = 12345, sum = 0, mix = 0;
  for (int i = 0; i < N; i++) {
    x = x * 6364136223846793005UL + 1442695040888963407UL;
    a[i] = x >> 20;
    sum += a[i];
    mix ^= a[i];
  }
  quicksort(a, 0, N - 1);
  for (int i = 1; i < N; i++)
    if (a[i - 1] > a[i]) return 1;
  for (int i = 0; i < N; i++) {
    sum -= a[i];
    mix ^= a[i];
  }
  if (sum != 0) return 2;
  if (mix != 0) return 3;
  return 0;
}
