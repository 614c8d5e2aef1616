#include "cosim/snapshot.h"

#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "common/common.h"

static_assert(sizeof(ForkShareInfo) <= ForkShareMemory::kSegmentSize);

namespace {

void sleep_ms(unsigned ms) {
  timespec ts = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) < 0) {
  }
}

// Kills one snapshot child and reaps it.
void kill_child(pid_t child) {
  if (child <= 0) return;
  kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

ForkShareMemory::ForkShareMemory(unsigned poll_ms) : poll_ms(poll_ms) {
  if (ftok(".", 's') < 0) {
    perror("Fail to ftok\n");
    stop_program(1);
  }
  shm_id = shmget(IPC_PRIVATE, kSegmentSize, IPC_CREAT | 0600);
  if (shm_id < 0) {
    perror("shmget failed...\n");
    stop_program(1);
  }
  void* p = shmat(shm_id, nullptr, 0);
  if (p == reinterpret_cast<void*>(-1)) {
    perror("shmat failed...\n");
    shmctl(shm_id, IPC_RMID, nullptr);
    stop_program(1);
  }
  // Marked for removal at once: the segment then goes away with its last
  // user, even when a process ends without running this destructor.
  shmctl(shm_id, IPC_RMID, nullptr);
  info = static_cast<ForkShareInfo*>(p);
  info->wakeup = 0;
  info->notgood = 0;
  info->end_cycles = 0;
  info->oldest = 0;
}

ForkShareMemory::~ForkShareMemory() {
  if (shmdt(info) < 0) perror("detach error\n");
}

void ForkShareMemory::shwait() {
  while (!info->wakeup) {
    // A snapshot whose parent is gone can never be woken.
    if (parent_pid != 0 && getppid() != parent_pid) _exit(0);
    sleep_ms(poll_ms);
  }
  if (!info->notgood) _exit(0);
}

ForkSnap::ForkSnap(unsigned poll_ms) : shared(poll_ms) {}

ForkSnap::~ForkSnap() {
  while (!pid_slots.empty()) {
    kill_child(pid_slots.back());
    pid_slots.pop_back();
  }
}

int ForkSnap::do_fork() {
  if (slot_count == 2) {
    kill_child(pid_slots.back());
    pid_slots.pop_back();
    slot_count--;
  }

  // Buffered output would otherwise be written again by the child.
  fflush(stdout);
  fflush(stderr);
  shared.parent_pid = getpid();
  pid = fork();
  if (pid < 0) {
    if (sim_verbose) {
      eprintf("[%d]Error: could not fork process!\n", shared.parent_pid);
    }
    return 1;
  }
  if (pid > 0) {
    slot_count++;
    pid_slots.push_front(pid);
    return 0;
  }

  // The child: the parent's other snapshots are not its children.
  pid_slots.clear();
  slot_count = 0;
  waiting = 1;
  shared.shwait();
  if (shared.info->oldest == getpid()) return 2;
  if (sim_verbose) {
    eprintf(
        "[FORK_INFO pid(%d)] Error, non-oldest process should not live. "
        "Parent Process should kill the process manually.\n",
        getpid());
  }
  fflush(stdout);
  return 1;
}

int ForkSnap::wakeup_child(uint64_t cycles) {
  if (pid_slots.empty()) return 0;
  pid_t oldest = pid_slots.back();
  shared.info->end_cycles = cycles;
  shared.info->oldest = oldest;
  pid_slots.pop_back();
  while (!pid_slots.empty()) {
    kill_child(pid_slots.front());
    pid_slots.pop_front();
  }
  fflush(stdout);
  fflush(stderr);
  // A child reads notgood once it sees wakeup, so notgood goes first.
  shared.info->notgood = 1;
  __atomic_thread_fence(__ATOMIC_SEQ_CST);
  shared.info->wakeup = 1;
  while (waitpid(oldest, nullptr, 0) < 0 && errno == EINTR) {
  }
  slot_count = 0;
  return 0;
}

int ForkSnap::do_clear() {
  if (sim_verbose) eprintf("[FORK_INFO pid(%d)] clear processes...\n", getpid());
  fflush(stdout);
  while (!pid_slots.empty()) {
    kill_child(pid_slots.back());
    pid_slots.pop_back();
    slot_count--;
  }
  return 0;
}
