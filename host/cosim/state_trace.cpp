/*
 * Instantiates the trace reader and writer for design state records.
 */
#include "cosim/state_trace.h"

#include "cosim/cosim_state.h"

template class DiffTrace<CoSimState>;
