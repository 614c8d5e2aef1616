// The store-commit queue: every guest store that reaches RAM leaves one or
// two records here, which cosim_store_commit compares with the design's
// committed stores, oldest first.
#ifndef VOREL_STORE_QUEUE_H
#define VOREL_STORE_QUEUE_H

#include "common.h"

typedef struct store_commit_t {
  uint64_t addr;
  uint64_t data;
  uint8_t mask;
  uint64_t pc;
} store_commit_t;

// The queue keeps at most this many records; when it is full the oldest
// record is dropped (with one warning per run), since a caller that never
// checks stores would otherwise make it grow without end.
#define STORE_QUEUE_CAP (1u << 20)

extern store_commit_t store_commit_data;

void store_queue_reset();
void store_queue_push(store_commit_t rec);
void store_queue_pop();
store_commit_t store_queue_front();
store_commit_t store_queue_back();
size_t store_queue_size();
bool store_queue_empty();

void store_commit_queue_push(uint64_t addr, uint64_t data, int len, int cross_page_store);
store_commit_t store_commit_queue_pop(int *flag);
int check_store_commit(uint64_t *addr, uint64_t *data, uint8_t *mask);
store_commit_t *get_store_commit_info();

#endif
