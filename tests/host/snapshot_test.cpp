// The fork snapshot facility, with a short poll interval.  Every snapshot
// child that the facility hands back to test code reports through a pipe
// and ends at once, so no child ever runs the rest of the test program.
#include "cosim/snapshot.h"

#include <signal.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

constexpr unsigned kPollMs = 10;

// True while `pid` is a live process (a zombie counts as gone).
bool alive(pid_t pid) {
  if (kill(pid, 0) != 0) return false;
  char path[64];
  snprintf(path, sizeof(path), "/proc/%d/stat", pid);
  FILE* f = fopen(path, "r");
  if (!f) return false;
  int p;
  char comm[256], state = '?';
  int n = fscanf(f, "%d %255s %c", &p, comm, &state);
  fclose(f);
  return n == 3 && state != 'Z';
}

// Waits for a child of this process to end by itself; kills it when it
// does not end within `limit`.
bool reaped_within(pid_t pid, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

bool segment_exists(int shm_id) {
  shmid_ds ds;
  return shmctl(shm_id, IPC_STAT, &ds) == 0;
}

std::string drain(int fd) {
  std::string out;
  char buf[64];
  ssize_t n;
  while ((n = read(fd, buf, sizeof(buf))) > 0) out.append(buf, n);
  return out;
}

// Takes snapshot number `n`; in a snapshot child that is handed back, writes
// "<n>:<answer>;" to `report` and ends the child.
int snapshot(ForkSnap& snap, int n, int report) {
  int r = snap.do_fork();
  if (snap.is_child()) {
    std::string line = std::to_string(n) + ":" + std::to_string(r) + ";";
    (void)!write(report, line.data(), line.size());
    _exit(0);
  }
  return r;
}

TEST(ForkSnapTest, SegmentIsPrivateAndRemoved) {
  int id;
  {
    ForkSnap snap(kPollMs);
    id = snap.shared.shm_id;
    shmid_ds ds;
    ASSERT_EQ(shmctl(id, IPC_STAT, &ds), 0);
    EXPECT_EQ(ds.shm_perm.mode & 0777, 0600);
    EXPECT_EQ(ds.shm_segsz, 1024u);
    EXPECT_EQ(snap.shared.info->wakeup, 0);
    EXPECT_EQ(snap.shared.info->notgood, 0);
    EXPECT_EQ(snap.shared.info->end_cycles, 0u);
    EXPECT_EQ(snap.shared.info->oldest, 0);
    EXPECT_FALSE(snap.is_child());
  }
  EXPECT_FALSE(segment_exists(id));
}

TEST(ForkSnapTest, OldestSnapshotContinuesAfterFailure) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  int id;
  pid_t first, second, third;
  {
    ForkSnap snap(kPollMs);
    id = snap.shared.shm_id;
    ASSERT_EQ(snapshot(snap, 1, report[1]), 0);
    first = snap.pid_slots.front();
    ASSERT_EQ(snapshot(snap, 2, report[1]), 0);
    second = snap.pid_slots.front();
    EXPECT_TRUE(alive(first));

    // A third snapshot replaces the first.
    ASSERT_EQ(snapshot(snap, 3, report[1]), 0);
    third = snap.pid_slots.front();
    EXPECT_EQ(snap.slot_count, 2);
    ASSERT_EQ(snap.pid_slots.size(), 2u);
    EXPECT_EQ(snap.pid_slots.back(), second);
    EXPECT_FALSE(alive(first));
    EXPECT_TRUE(alive(second));
    EXPECT_TRUE(alive(third));

    EXPECT_EQ(snap.wakeup_child(1234), 0);
    // The oldest has ended by now; the other was killed.
    EXPECT_FALSE(alive(second));
    EXPECT_FALSE(alive(third));
    EXPECT_EQ(snap.shared.info->end_cycles, 1234u);
    EXPECT_EQ(snap.shared.info->oldest, second);
    // Reaped children leave the list, so no later kill can reach a
    // recycled process id.
    EXPECT_TRUE(snap.pid_slots.empty());
    EXPECT_EQ(snap.slot_count, 0);
    EXPECT_EQ(snap.do_clear(), 0);
  }
  close(report[1]);
  EXPECT_EQ(drain(report[0]), "2:2;");  // only the oldest ran on
  close(report[0]);
  EXPECT_FALSE(segment_exists(id));
}

TEST(ForkSnapTest, ClearKillsEverySnapshot) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  ForkSnap snap(kPollMs);
  testing::internal::CaptureStdout();
  EXPECT_EQ(snap.do_clear(), 0);  // nothing to clear
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "[FORK_INFO pid(" + std::to_string(getpid()) +
                     ")] clear processes...\n");

  ASSERT_EQ(snapshot(snap, 1, report[1]), 0);
  ASSERT_EQ(snapshot(snap, 2, report[1]), 0);
  pid_t a = snap.pid_slots.front(), b = snap.pid_slots.back();
  testing::internal::CaptureStdout();
  EXPECT_EQ(snap.do_clear(), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(snap.pid_slots.empty());
  EXPECT_EQ(snap.slot_count, 0);
  EXPECT_FALSE(alive(a));
  EXPECT_FALSE(alive(b));
  close(report[1]);
  EXPECT_EQ(drain(report[0]), "");  // no snapshot ran on
  close(report[0]);
}

TEST(ForkSnapTest, SnapshotsEndWithTheirParent) {
  // A parent that ends without clearing must not leave snapshots behind.
  // The orphaned snapshot is handed to this process, which reaps it.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int pids[2];
  ASSERT_EQ(pipe(pids), 0);
  pid_t parent = fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    ForkSnap* snap = new ForkSnap(kPollMs);  // never destroyed
    if (snap->do_fork() != 0) _exit(0);      // a snapshot child never returns
    int ids[2] = {snap->pid_slots.front(), snap->shared.shm_id};
    (void)!write(pids[1], ids, sizeof(ids));
    _exit(0);
  }
  close(pids[1]);
  int ids[2] = {0, -1};
  ASSERT_EQ(read(pids[0], ids, sizeof(ids)), ssize_t(sizeof(ids)));
  close(pids[0]);
  waitpid(parent, nullptr, 0);
  ASSERT_GT(ids[0], 0);
  EXPECT_TRUE(reaped_within(ids[0], std::chrono::seconds(5)));
  prctl(PR_SET_CHILD_SUBREAPER, 0);
  // The segment went with its last user.
  EXPECT_FALSE(segment_exists(ids[1]));
}

}  // namespace
