// The record layout is fully described by its header.
#include "cosim/cosim_state.h"
