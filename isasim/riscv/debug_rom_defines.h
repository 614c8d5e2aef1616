// The debug memory window at physical address 0, as the debug ROM and the
// debug module both see it.  Plain defines: the ROM source includes this
// file through the C preprocessor.
#pragma once

#define DEBUG_ROM_HALTED 0x100     // a hart stores its id: it is halted
#define DEBUG_ROM_GOING 0x104      // a hart stores its id: it runs the command
#define DEBUG_ROM_RESUMING 0x108   // a hart stores its id: it resumes
#define DEBUG_ROM_EXCEPTION 0x10c  // any store: the command raised an exception
#define DEBUG_ROM_WHERETO 0x300    // one jump to the abstract-command program
#define DEBUG_ABSTRACT_END 0x350   // the abstract program ends here (before the program buffer)
#define DEBUG_DATA_START 0x380     // data0, data1
#define DEBUG_DATA_SIZE 8
#define DEBUG_ROM_FLAGS 0x400  // one flag byte per hart id
#define DEBUG_ROM_FLAGS_SIZE 0x400
#define DEBUG_ROM_ENTRY 0x800                            // the hart enters debug mode here
#define DEBUG_ROM_EXCEPTION_ENTRY (DEBUG_ROM_ENTRY + 8)  // an exception in debug mode lands here
#define DEBUG_ROM_FLAG_GO 0                              // flag bit: run the abstract command
#define DEBUG_ROM_FLAG_RESUME 1                          // flag bit: resume
