// Golden-memory record of the last vector load, filled by the vector load
// unit and handed out through the REF API.
#ifndef VOREL_VEC_GOLDEN_H
#define VOREL_VEC_GOLDEN_H

#include "isa-def.h"

#define VEC_LOAD_COSIM_QUEUE_SIZE 128

extern int vec_laod_mul;
extern VectorReg vec_dual_cosim_reg[8];
extern uint64_t vec_load_cosim_addr_queue[VEC_LOAD_COSIM_QUEUE_SIZE];
extern uint64_t vec_load_cosim_data_queue[VEC_LOAD_COSIM_QUEUE_SIZE];
extern int vec_load_cosim_len_queue[VEC_LOAD_COSIM_QUEUE_SIZE];
extern int vec_load_cosim_info_queue_cnt;

#endif
