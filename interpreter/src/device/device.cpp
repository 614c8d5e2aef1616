// Device start-up, the per-instruction device hooks and the host alarm.
#include <csignal>
#include <sys/time.h>

#include "device/map.h"
#include "isa-def.h"

#define MAX_HANDLER 8
#define TIMER_HZ 60

// Handlers run in registration order on each host alarm; at most eight can be registered.
static alarm_handler_t handler[MAX_HANDLER] = {};
static int idx = 0;

void add_alarm_handle(alarm_handler_t h) {
  Assert(idx < 8, "too many alarm handlers");
  handler[idx++] = h;
}

static void alarm_sig_handler(int) {
  for (int i = 0; i < idx; i++) handler[i]();
}

// SIGVTALRM from ITIMER_VIRTUAL fires on the process's user-mode CPU time, not on wall time, every
// 1000000 / 60 = 16666 us.
void init_alarm() {
  struct sigaction s = {};
  s.sa_handler = alarm_sig_handler;
  int ret = sigaction(SIGVTALRM, &s, nullptr);
  Assert(ret == 0, "Can not set signal handler");
  struct itimerval it = {};
  it.it_value.tv_sec = 0;
  it.it_value.tv_usec = 1000000 / TIMER_HZ;
  it.it_interval = it.it_value;
  ret = setitimer(ITIMER_VIRTUAL, &it, nullptr);
  Assert(ret == 0, "Can not set timer");
}

void set_device_update_flag() {}
void sdl_clear_event_queue() {}
// Only a flag is set here; the interrupt logic reads cpu.INTR later.
void dev_raise_intr() { cpu.INTR = true; }

void init_device() {
  init_flash();
  add_alarm_handle(set_device_update_flag);
#ifndef CONFIG_DISABLE_HOST_ALARM
  init_alarm();
#endif
}
