#include "cosim/cosim_state.h"

int main() { return 0; }
