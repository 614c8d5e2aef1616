// The per-cycle record of the design's architectural state and events.
//
// This layout is a wire format: the board streams its parts as batch items
// and the state-trace files store whole records.  It is packed (no padding),
// little-endian and every field is unsigned.  Every size and offset below is
// pinned so that a change to a field shows up at compile time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// Stops the build on a big-endian host, where every multi-byte field, from the gpr words to
// trap.code, would come out byte-swapped with nothing else to show it.
static_assert(std::endian::native == std::endian::little,
              "the record is copied byte for byte from a little-endian stream");

// Without packing the compiler would insert padding: in ArchEvent, for example, interrupt would
// move from offset 1 to offset 4, and the size and offset pins below would fail. Packed fields can
// sit at unaligned addresses, such as event.exceptionPC at offset 809, so read them by value
// rather than through pointers or references.
#define COSIM_PACKED __attribute__((packed))

struct COSIM_PACKED ArchIntRegState {
  uint64_t gpr[32];  // x0 .. x31
};

struct COSIM_PACKED CSRState {
  uint64_t privilegeMode;
  uint64_t mstatus;
  uint64_t sstatus;
  uint64_t mepc;
  uint64_t sepc;
  uint64_t mtval;
  uint64_t stval;
  uint64_t mtvec;
  uint64_t stvec;
  uint64_t mcause;
  uint64_t scause;
  uint64_t satp;
  uint64_t mip;
  uint64_t mie;
  uint64_t mscratch;
  uint64_t sscratch;
  uint64_t mideleg;
  uint64_t medeleg;
};

struct COSIM_PACKED ArchFpRegState {
  uint64_t fpr[32];  // raw register bits, f0 .. f31
};

struct COSIM_PACKED HCSRState {
  uint64_t virtMode;
  uint64_t mtval2;
  uint64_t mtinst;
  uint64_t hstatus;
  uint64_t hideleg;
  uint64_t hedeleg;
  uint64_t hcounteren;
  uint64_t htval;
  uint64_t htinst;
  uint64_t hgatp;
  uint64_t vsstatus;
  uint64_t vstvec;
  uint64_t vsepc;
  uint64_t vscause;
  uint64_t vstval;
  uint64_t vsatp;
  uint64_t vsscratch;
};

struct COSIM_PACKED FpCSRState {
  uint64_t fcsr;
};

// 23 bytes (1+4+4+8+4+1+1). The record carries an interrupt when interrupt is not 0; otherwise
// exception holds the cause, with exceptionPC and exceptionInst alongside.
struct COSIM_PACKED ArchEvent {
  uint8_t valid;
  uint32_t interrupt;  // interrupt cause; not 0 means an interrupt
  uint32_t exception;  // exception cause
  uint64_t exceptionPC;
  uint32_t exceptionInst;
  uint8_t hasNMI;
  uint8_t virtualInterruptIsHvictlInject;
};

// 9 bytes: one entry per commit slot, matching the kCommitSlots entries of commit.
struct COSIM_PACKED CommitData {
  uint8_t valid;
  uint64_t data;  // value written back by this commit slot
};

struct COSIM_PACKED CriticalErrorEvent {
  uint8_t valid;
  uint8_t criticalError;
};

// Its fixed 33 bytes keep commit at offset 930 (897 + 33), even though the host never looks
// inside.
struct COSIM_PACKED DebugMode {
  uint8_t raw[33];  // stored, never interpreted by the host
};

// 28 bytes: eight one-byte flags, then pc at entry offset 8. The entries start at record offset
// 930, so commit[0].pc lands at 938, which is not 8-aligned.
struct COSIM_PACKED InstrCommit {
  uint8_t valid;
  uint8_t skip;  // the REF must not execute it; its effect is copied
  uint8_t isRVC;
  uint8_t rfwen;
  uint8_t fpwen;
  uint8_t vecwen;  // shown in the trace only
  uint8_t reserved;
  uint8_t wpdest;
  uint64_t pc;
  uint32_t instr;
  uint16_t robIdx;  // trace only
  uint8_t lqIdx;    // trace only
  uint8_t sqIdx;    // trace only
  uint8_t isLoad;   // trace only
  uint8_t isStore;  // trace only
  // With nFused = 2, one entry stands for three instructions.
  uint8_t nFused;   // further instructions fused into this commit
  uint8_t special;  // bit 0: special commit (trace tag)
};

struct COSIM_PACKED LrScEvent {
  uint8_t valid;
  uint8_t success;  // the store-conditional succeeded
};

struct COSIM_PACKED MhpmeventOverflowEvent {
  uint8_t valid;
  uint64_t mhpmeventOverflowVec;  // one bit per overflowed counter
};

struct COSIM_PACKED NonRegInterruptPendingEvent {
  uint8_t valid;
  uint8_t platform_irp_meip;
  uint8_t platform_irp_mtip;
  uint8_t platform_irp_msip;
  uint8_t platform_irp_seip;
  uint8_t platform_irp_stip;
  uint8_t platform_irp_vseip;
  uint8_t platform_irp_vstip;
  uint8_t from_aia_meip;
  uint8_t from_aia_seip;
  uint8_t lcofi_req;
};

// 34 bytes (1+8+8+1+8+8). When hasTrap is set, code and pc describe how the run ended, and
// cycleCnt and instrCnt give its counters.
struct COSIM_PACKED TrapEvent {
  uint8_t hasTrap;  // the run ended
  uint64_t cycleCnt;
  uint64_t instrCnt;
  uint8_t hasWFI;  // the core waits for an interrupt
  uint64_t code;   // trap code, 0 = good
  uint64_t pc;
};

struct COSIM_PACKED TriggerCSRState {
  uint64_t tselect;
  uint64_t tdata1;
  uint64_t tinfo;
};

// Sets the size of both commit_data and commit. Changing it moves every later part: at 8 slots,
// commit_data is 72 bytes and commit is 224. The pins for the parts and for the slot-7 fields
// below must be updated to match.
constexpr int kCommitSlots = 8;

// Parts sit in stream order, so reordering them breaks both the batch items from the board and the
// stored state-trace files.
struct COSIM_PACKED CoSimState {
  ArchIntRegState regs_int;
  CSRState csr;
  ArchFpRegState regs_fp;
  HCSRState hcsr;
  FpCSRState fcsr;
  ArchEvent event;
  CommitData commit_data[kCommitSlots];
  CriticalErrorEvent critical_error;
  DebugMode dmode;
  InstrCommit commit[kCommitSlots];
  LrScEvent lrsc;
  MhpmeventOverflowEvent mhpmevent_overflow;
  NonRegInterruptPendingEvent non_reg_interrupt_pending;
  TrapEvent trap;
  TriggerCSRState trigger;
};

// ---- layout pins -----------------------------------------------------------

#define COSIM_AT(type, field, off) \
  static_assert(offsetof(type, field) == (off), #type "." #field " offset")

// The part sizes add up to the whole record: 256+144+256+136+8+23+72+2+33+224+2+9+11+34+24 = 1234.
static_assert(sizeof(ArchIntRegState) == 256);
static_assert(sizeof(CSRState) == 144);
static_assert(sizeof(ArchFpRegState) == 256);
static_assert(sizeof(HCSRState) == 136);
static_assert(sizeof(FpCSRState) == 8);
static_assert(sizeof(ArchEvent) == 23);
static_assert(sizeof(CommitData) == 9);
static_assert(sizeof(CriticalErrorEvent) == 2);
static_assert(sizeof(DebugMode) == 33);
static_assert(sizeof(InstrCommit) == 28);
static_assert(sizeof(LrScEvent) == 2);
static_assert(sizeof(MhpmeventOverflowEvent) == 9);
static_assert(sizeof(NonRegInterruptPendingEvent) == 11);
static_assert(sizeof(TrapEvent) == 34);
static_assert(sizeof(TriggerCSRState) == 24);
static_assert(sizeof(CoSimState) == 1234);

// Parts, as offsets from the start of the record.
COSIM_AT(CoSimState, regs_int, 0);
// Each part starts where the previous one ends, for example csr at 256 = 0 + 256 and regs_fp at
// 400 = 256 + 144.
COSIM_AT(CoSimState, csr, 256);
COSIM_AT(CoSimState, regs_fp, 400);
COSIM_AT(CoSimState, hcsr, 656);
COSIM_AT(CoSimState, fcsr, 792);
COSIM_AT(CoSimState, event, 800);
// 823 = 800 + 23, the end of the 23-byte event.
COSIM_AT(CoSimState, commit_data, 823);
COSIM_AT(CoSimState, critical_error, 895);
// 897 = 895 + 2, the end of critical_error.
COSIM_AT(CoSimState, dmode, 897);
COSIM_AT(CoSimState, commit, 930);
COSIM_AT(CoSimState, lrsc, 1154);
COSIM_AT(CoSimState, mhpmevent_overflow, 1156);
COSIM_AT(CoSimState, non_reg_interrupt_pending, 1165);
COSIM_AT(CoSimState, trap, 1176);
COSIM_AT(CoSimState, trigger, 1210);

// Fields, as offsets from the start of the record.
COSIM_AT(CoSimState, regs_int.gpr[31], 248);
COSIM_AT(CoSimState, csr.privilegeMode, 256);
COSIM_AT(CoSimState, csr.mstatus, 264);
COSIM_AT(CoSimState, csr.sstatus, 272);
COSIM_AT(CoSimState, csr.mepc, 280);
COSIM_AT(CoSimState, csr.sepc, 288);
COSIM_AT(CoSimState, csr.mtval, 296);
COSIM_AT(CoSimState, csr.stval, 304);
COSIM_AT(CoSimState, csr.mtvec, 312);
COSIM_AT(CoSimState, csr.stvec, 320);
COSIM_AT(CoSimState, csr.mcause, 328);
COSIM_AT(CoSimState, csr.scause, 336);
COSIM_AT(CoSimState, csr.satp, 344);
COSIM_AT(CoSimState, csr.mip, 352);
COSIM_AT(CoSimState, csr.mie, 360);
COSIM_AT(CoSimState, csr.mscratch, 368);
COSIM_AT(CoSimState, csr.sscratch, 376);
COSIM_AT(CoSimState, csr.mideleg, 384);
COSIM_AT(CoSimState, csr.medeleg, 392);
COSIM_AT(CoSimState, regs_fp.fpr[0], 400);
COSIM_AT(CoSimState, regs_fp.fpr[31], 648);
COSIM_AT(CoSimState, hcsr.virtMode, 656);
COSIM_AT(CoSimState, hcsr.mtval2, 664);
COSIM_AT(CoSimState, hcsr.mtinst, 672);
COSIM_AT(CoSimState, hcsr.hstatus, 680);
COSIM_AT(CoSimState, hcsr.hideleg, 688);
COSIM_AT(CoSimState, hcsr.hedeleg, 696);
COSIM_AT(CoSimState, hcsr.hcounteren, 704);
COSIM_AT(CoSimState, hcsr.htval, 712);
COSIM_AT(CoSimState, hcsr.htinst, 720);
COSIM_AT(CoSimState, hcsr.hgatp, 728);
COSIM_AT(CoSimState, hcsr.vsstatus, 736);
COSIM_AT(CoSimState, hcsr.vstvec, 744);
COSIM_AT(CoSimState, hcsr.vsepc, 752);
COSIM_AT(CoSimState, hcsr.vscause, 760);
COSIM_AT(CoSimState, hcsr.vstval, 768);
COSIM_AT(CoSimState, hcsr.vsatp, 776);
COSIM_AT(CoSimState, hcsr.vsscratch, 784);
COSIM_AT(CoSimState, fcsr.fcsr, 792);
COSIM_AT(CoSimState, event.valid, 800);
COSIM_AT(CoSimState, event.interrupt, 801);
COSIM_AT(CoSimState, event.exception, 805);
COSIM_AT(CoSimState, event.exceptionPC, 809);
COSIM_AT(CoSimState, event.exceptionInst, 817);
COSIM_AT(CoSimState, event.hasNMI, 821);
COSIM_AT(CoSimState, event.virtualInterruptIsHvictlInject, 822);
COSIM_AT(CoSimState, commit_data[0].valid, 823);
COSIM_AT(CoSimState, commit_data[0].data, 824);
// Slot 7 starts at 823 + 63 = 886, with its data at 887 through 894, so critical_error follows at
// 895.
COSIM_AT(CoSimState, commit_data[7].valid, 823 + 9 * 7);
COSIM_AT(CoSimState, commit_data[7].data, 824 + 9 * 7);
COSIM_AT(CoSimState, critical_error.valid, 895);
COSIM_AT(CoSimState, critical_error.criticalError, 896);
COSIM_AT(CoSimState, commit[0], 930);
// commit[7] starts at 930 + 196 = 1126 and ends at 1154, where lrsc begins.
COSIM_AT(CoSimState, commit[7], 930 + 28 * 7);
COSIM_AT(CoSimState, lrsc.valid, 1154);
COSIM_AT(CoSimState, lrsc.success, 1155);
COSIM_AT(CoSimState, mhpmevent_overflow.valid, 1156);
// The overflow vector sits at 1157, just after the one-byte valid, so it is unaligned like the
// other packed 64-bit fields.
COSIM_AT(CoSimState, mhpmevent_overflow.mhpmeventOverflowVec, 1157);
COSIM_AT(CoSimState, non_reg_interrupt_pending.valid, 1165);
COSIM_AT(CoSimState, non_reg_interrupt_pending.platform_irp_meip, 1166);
COSIM_AT(CoSimState, non_reg_interrupt_pending.platform_irp_mtip, 1167);
COSIM_AT(CoSimState, non_reg_interrupt_pending.platform_irp_msip, 1168);
COSIM_AT(CoSimState, non_reg_interrupt_pending.platform_irp_seip, 1169);
COSIM_AT(CoSimState, non_reg_interrupt_pending.platform_irp_stip, 1170);
COSIM_AT(CoSimState, non_reg_interrupt_pending.platform_irp_vseip, 1171);
COSIM_AT(CoSimState, non_reg_interrupt_pending.platform_irp_vstip, 1172);
COSIM_AT(CoSimState, non_reg_interrupt_pending.from_aia_meip, 1173);
COSIM_AT(CoSimState, non_reg_interrupt_pending.from_aia_seip, 1174);
COSIM_AT(CoSimState, non_reg_interrupt_pending.lcofi_req, 1175);
COSIM_AT(CoSimState, trap.hasTrap, 1176);
// The counters follow the one-byte hasTrap: cycleCnt at 1177 and instrCnt at 1185. hasWFI at 1193
// shifts code to 1194 and pc to 1202.
COSIM_AT(CoSimState, trap.cycleCnt, 1177);
COSIM_AT(CoSimState, trap.instrCnt, 1185);
COSIM_AT(CoSimState, trap.hasWFI, 1193);
COSIM_AT(CoSimState, trap.code, 1194);
COSIM_AT(CoSimState, trap.pc, 1202);
// The three trigger words fill 1210 to 1233, the last bytes of the 1234-byte record.
COSIM_AT(CoSimState, trigger.tselect, 1210);
COSIM_AT(CoSimState, trigger.tdata1, 1218);
COSIM_AT(CoSimState, trigger.tinfo, 1226);

// Within one InstrCommit entry.
COSIM_AT(InstrCommit, valid, 0);
COSIM_AT(InstrCommit, skip, 1);
COSIM_AT(InstrCommit, isRVC, 2);
COSIM_AT(InstrCommit, rfwen, 3);
COSIM_AT(InstrCommit, fpwen, 4);
COSIM_AT(InstrCommit, vecwen, 5);
COSIM_AT(InstrCommit, reserved, 6);
COSIM_AT(InstrCommit, wpdest, 7);
// pc follows the eight one-byte flags from valid through wpdest.
COSIM_AT(InstrCommit, pc, 8);
COSIM_AT(InstrCommit, instr, 16);
// robIdx is the only two-byte field in the entry, at 20 to 21, just after the four-byte instr at
// 16.
COSIM_AT(InstrCommit, robIdx, 20);
COSIM_AT(InstrCommit, lqIdx, 22);
COSIM_AT(InstrCommit, sqIdx, 23);
COSIM_AT(InstrCommit, isLoad, 24);
COSIM_AT(InstrCommit, isStore, 25);
COSIM_AT(InstrCommit, nFused, 26);
// special sits at 27, the last byte of the 28-byte entry, so the next slot starts directly after
// it.
COSIM_AT(InstrCommit, special, 27);

#undef COSIM_AT
