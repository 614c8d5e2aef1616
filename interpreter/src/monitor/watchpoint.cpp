// Watchpoints: expressions re-evaluated after every instruction; the first
// one whose value changed stops the run.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cpu/cpu.h"
#include "monitor/monitor.h"

namespace {

// Fixed pool of NR_WP entries; each entry sits on exactly one of the two lists, head or free_.
WP wp_pool[NR_WP];
WP *head = nullptr;   // active, newest first
WP *free_ = nullptr;  // free entries
bool pool_ready = false;

// Lets every public call work without an explicit init_wp_pool first.
void ensure_pool() {
  if (!pool_ready) init_wp_pool();
}

}  // namespace

// On a second call, the strings of the earlier pool are freed first. Every entry goes back on the
// free list in index order, and NO always equals the index, so numbers are stable across reuse.
void init_wp_pool() {
  for (int i = 0; i < NR_WP; i++) {
    if (pool_ready) free(wp_pool[i].expr);
    wp_pool[i].NO = i;
    wp_pool[i].next = i + 1 < NR_WP ? &wp_pool[i + 1] : nullptr;
    wp_pool[i].expr = nullptr;
    wp_pool[i].old_val = 0;
  }
  head = nullptr;
  free_ = &wp_pool[0];
  pool_ready = true;
}

int set_watchpoint(const char *e) {
  ensure_pool();
  bool success = false;
  // An expression that fails to evaluate takes no entry; its value becomes the baseline for change
  // detection.
  word_t val = expr(e, &success);
  if (!success) return -1;
  if (free_ == nullptr) {
    printf("No free watchpoint: at most %d can be set\n", NR_WP);
    return -1;
  }
  // Copied because the watchpoint outlives the caller's string; a failed copy returns -1 before
  // the entry is taken.
  char *text = strdup(e);
  if (text == nullptr) return -1;
  WP *wp = free_;
  free_ = wp->next;
  wp->expr = text;
  wp->old_val = val;
  wp->next = head;
  head = wp;
  return wp->NO;
}

int delete_watchpoint(int NO) {
  ensure_pool();
  // Walking the links rather than the entries unlinks the head and an inner entry the same way;
  // returns 1 if NO was found, 0 otherwise.
  for (WP **link = &head; *link != nullptr; link = &(*link)->next) {
    WP *wp = *link;
    if (wp->NO != NO) continue;
    *link = wp->next;
    free(wp->expr);
    wp->expr = nullptr;
    wp->next = free_;
    free_ = wp;
    return 1;
  }
  return 0;
}

void list_watchpoint() {
  ensure_pool();
  if (head == nullptr) {
    printf("No watchpoints\n");
    return;
  }
  // Each row holds the number, the expression text and the last value seen.
  printf("%8s\t%8s\t%8s\n", "NO", "Address", "Enable");
  for (WP *wp = head; wp != nullptr; wp = wp->next)
    printf("%8d\t%s\t0x%016lx\n", wp->NO, wp->expr, (unsigned long)wp->old_val);
}

// Checks the newest first. Only the first watchpoint found changed gets its old_val updated and
// stops the run; any later ones are compared at the next call. Expressions that fail to evaluate
// are skipped.
void scan_watchpoint(vaddr_t pc) {
  for (WP *wp = pool_ready ? head : nullptr; wp != nullptr; wp = wp->next) {
    bool success = false;
    word_t val = expr(wp->expr, &success);
    if (!success || val == wp->old_val) continue;
    printf("\n\nHint watchpoint %d at address 0x%016lx, expr = %s\n", wp->NO, (unsigned long)pc,
           wp->expr);
    printf("old value = 0x%016lx\nnew value = 0x%016lx\n", (unsigned long)wp->old_val,
           (unsigned long)val);
    wp->old_val = val;
    vorel_state.state = VOREL_STOP;
    return;
  }
}
