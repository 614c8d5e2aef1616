// Host time: wall-clock microseconds since the first query.
#include <sys/time.h>

#include "cpu/cpu.h"

static uint64_t boot_time = 0;

static uint64_t get_time_internal() {
  struct timeval now;
  gettimeofday(&now, nullptr);
  return (uint64_t)now.tv_sec * 1000000 + now.tv_usec;
}

void init_time() { boot_time = get_time_internal(); }

uint64_t get_time() {
  if (boot_time == 0) init_time();
  return get_time_internal() - boot_time;
}
