// Operations of the hart used across the interpreter.
#ifndef VOREL_ISA_H
#define VOREL_ISA_H

#include "isa-def.h"

void init_isa();
void isa_reg_display();
const char *isa_get_privilege_mode_str();
word_t isa_reg_str2val(const char *name, bool *success);
bool able_to_take_cpt();

#endif
