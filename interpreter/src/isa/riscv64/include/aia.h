// Hart side of the advanced interrupt architecture: the major-interrupt
// priority arrays behind the indirect registers and the top-interrupt
// registers mtopi, stopi and vstopi.
#ifndef VOREL_AIA_H
#define VOREL_AIA_H

#include "isa-def.h"

#define IPRIO_WORDS 8
#define IPRIO_NUM 61

// Byte (n mod 8) of word (n div 8) is the priority of major interrupt n.
struct IpriosModule {
  uint64_t iprios[IPRIO_WORDS];
};

typedef struct IpriosEnable {
  bool enable;
  bool isZero;
  bool greaterThan255;
  uint8_t priority;
} IpriosEnable;

// One record per position of the default priority order.
struct IpriosSort {
  IpriosEnable ipriosEnable[IPRIO_NUM];
};

// Major interrupts in the default priority order, highest first.
extern const uint8_t interrupt_default_prio[IPRIO_NUM];

void init_iprio();
void update_mtopi();
void update_stopi();
void update_vstopi();
// Rebuild the readable copies of the priority arrays.
void update_miprios();
void update_siprios();
// Clear the read-only priority bytes.
void clear_miprios_ro();
void clear_siprios_ro();

void set_iprios_sort(uint64_t topi_gather, IpriosSort *sort, const IpriosModule *iprios, int xei,
                     uint64_t xtopei);
int high_iprio(const IpriosSort *sort, int xei);
int get_prio_idx_in_group(int irq);
bool intr_enable(uint64_t topi_gather, int idx);
void set_viprios_sort(uint64_t topi_gather);

bool no_mtopi();
bool no_stopi();
bool no_vstopi();

#endif
