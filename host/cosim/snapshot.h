// Snapshots of the running host process kept as stopped, forked children.
//
// A snapshot child waits (polling a small shared record) until the parent
// wakes it.  On a failed run the parent wakes the oldest snapshot, which
// continues the run from its fork point; on a good run it kills them all.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <deque>

// The record shared by the parent and its snapshot children.
struct ForkShareInfo {
  volatile uint8_t wakeup;   // the parent has woken the children
  volatile uint8_t notgood;  // the run failed: the oldest child continues
  volatile uint64_t end_cycles;
  volatile int32_t oldest;  // process id of the child that continues
};

// A private System V shared-memory segment (mode 0600) holding the record.
class ForkShareMemory {
 public:
  static constexpr size_t kSegmentSize = 1024;

  explicit ForkShareMemory(unsigned poll_ms = 5000);
  ~ForkShareMemory();
  ForkShareMemory(const ForkShareMemory&) = delete;
  ForkShareMemory& operator=(const ForkShareMemory&) = delete;

  // In a child: waits until woken; returns when the run failed, otherwise
  // ends the process with status 0.
  void shwait();

  int shm_id = -1;
  ForkShareInfo* info = nullptr;
  unsigned poll_ms;      // how often a waiting child looks at the record
  pid_t parent_pid = 0;  // the process that forked the waiting child
};

class ForkSnap {
 public:
  explicit ForkSnap(unsigned poll_ms = 5000);
  ~ForkSnap();  // kills the snapshots still held
  ForkSnap(const ForkSnap&) = delete;
  ForkSnap& operator=(const ForkSnap&) = delete;

  // Takes a snapshot.  Parent: 0 (1 when fork failed).  A snapshot child
  // returns only once woken: 2 when it is the oldest and must continue the
  // run, 1 otherwise.  A child woken after a good run ends its process here.
  int do_fork();
  // Parent: wakes the oldest snapshot to continue, kills the others, and
  // waits until the oldest has ended.  Answers 0.
  int wakeup_child(uint64_t cycles);
  bool is_child() const { return waiting != 0; }
  // Parent: kills every snapshot.  Answers 0.
  int do_clear();

  pid_t pid = 0;
  int slot_count = 0;
  int waiting = 0;
  std::deque<pid_t> pid_slots;  // newest at the front
  ForkShareMemory shared;
};
