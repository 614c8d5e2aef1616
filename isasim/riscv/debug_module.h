// The external debug module: a bus device at physical address 0 whose
// memory window (debug ROM, flags, abstract-command program, program
// buffer, data words and notification addresses) the harts use in debug
// mode, and the debug module interface (DMI) registers a debug transport
// reads and writes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "riscv/abstract_device.h"
#include "riscv/debug_rom_defines.h"
#include "riscv/reg.h"

class simif_t;
class mmu_t;

struct debug_module_config_t {
  uint32_t progbufsize = 2;         // program-buffer size in words
  uint32_t max_sba_data_width = 0;  // system-bus access width in bits; 0: none
  bool require_authentication = false;
  uint32_t abstract_rti = 0;  // Run-Test/Idle cycles per abstract command
  bool support_hasel = true;
  bool support_abstract_csr_access = true;
  bool support_abstract_fpr_access = true;
  bool support_haltgroups = true;
  bool support_impebreak = true;
};

struct hart_debug_state {
  bool halted = false;
  bool resumeack = false;
  bool havereset = false;
  uint8_t haltgroup = 0;  // 0: no group
};

// DMI register numbers.
enum : unsigned {
  DM_DATA0 = 0x04,
  DM_DMCONTROL = 0x10,
  DM_DMSTATUS = 0x11,
  DM_HARTINFO = 0x12,
  DM_HAWINDOWSEL = 0x14,
  DM_HAWINDOW = 0x15,
  DM_ABSTRACTCS = 0x16,
  DM_COMMAND = 0x17,
  DM_ABSTRACTAUTO = 0x18,
  DM_CUSTOM = 0x1f,
  DM_PROGBUF0 = 0x20,
  DM_AUTHDATA = 0x30,
  DM_DMCS2 = 0x32,
  DM_SBADDRESS3 = 0x37,
  DM_SBCS = 0x38,
  DM_SBADDRESS0 = 0x39,
  DM_SBADDRESS1 = 0x3a,
  DM_SBADDRESS2 = 0x3b,
  DM_SBDATA0 = 0x3c,
  DM_SBDATA1 = 0x3d,
  DM_SBDATA2 = 0x3e,
  DM_SBDATA3 = 0x3f,
};

enum : uint32_t {
  CMDERR_NONE = 0,
  CMDERR_BUSY = 1,
  CMDERR_NOTSUP = 2,
  CMDERR_EXCEPTION = 3,
  CMDERR_HALTRESUME = 4,
};

enum : uint32_t {
  SBERROR_NONE = 0,
  SBERROR_BUSERROR = 2,
  SBERROR_BADSIZE = 3,
};

class debug_module_t : public abstract_device_t {
 public:
  // Program-buffer words the module carries at most.
  static constexpr uint32_t MAX_PROGBUFSIZE = 16;
  // Added to the challenge to form the expected authentication response.
  static constexpr uint32_t AUTH_RESPONSE_OFFSET = 0x5a17c3e1;
  // Run-Test/Idle cycles between a system-bus access's start and its run.
  static constexpr uint32_t SB_WAIT = 20;
  // Hart ids the per-hart tables can hold.
  static constexpr unsigned MAX_HART_ID = DEBUG_ROM_FLAGS_SIZE - 1;

  // Prints an error and exits with status 1 for a hart id above
  // MAX_HART_ID or a program buffer above MAX_PROGBUFSIZE words.
  debug_module_t(simif_t* sim, const debug_module_config_t& config);
  ~debug_module_t() override;
  debug_module_t(const debug_module_t&) = delete;
  debug_module_t& operator=(const debug_module_t&) = delete;

  bool load(reg_t addr, size_t len, uint8_t* bytes) override;
  bool store(reg_t addr, size_t len, const uint8_t* bytes) override;

  // False: no such register (value untouched), or the write was refused.
  bool dmi_read(unsigned address, uint32_t* value);
  bool dmi_write(unsigned address, uint32_t value);
  void run_test_idle();
  void proc_reset(unsigned id);
  void reset();

  // ---- for tests and the transport ------------------------------------
  uint32_t get_debug_abstract_start() const { return debug_abstract_start; }
  uint32_t get_debug_progbuf_start() const { return debug_progbuf_start; }
  const hart_debug_state& get_hart_state(unsigned id) const { return hart_state.at(id); }

 private:
  struct dmcontrol_t {
    bool haltreq, resumereq, hasel;
    uint32_t hartsel;
    bool hartreset, dmactive, ndmreset;
  };
  struct dmstatus_t {
    bool impebreak, allnonexistant, anynonexistant, allunavail, anyunavail, allrunning, anyrunning,
        allhalted, anyhalted, allresumeack, anyresumeack, authenticated, authbusy;
    uint32_t version;
  };
  struct abstractcs_t {
    bool busy;
    uint32_t datacount, progbufsize, cmderr;
  };
  struct abstractauto_t {
    uint32_t autoexecprogbuf, autoexecdata;
  };
  struct sbcs_t {
    uint32_t sbversion;
    bool sbreadonaddr;
    uint32_t sbaccess;
    bool sbautoincrement, sbreadondata;
    uint32_t sberror, sbasize;
    bool sbaccess128, sbaccess64, sbaccess32, sbaccess16, sbaccess8, sbbusyerror;
  };

  bool hart_selected(unsigned id) const;
  bool hart_available(unsigned id) const;
  unsigned selected_hart_id() const;
  hart_debug_state& selected_hart_state();
  unsigned hart_count() const;
  void perform_abstract_command();
  unsigned sb_access_bits() const { return 8u << sbcs.sbaccess; }
  void sb_autoincrement();
  bool sb_busy() const { return sb_read_wait != 0 || sb_write_wait != 0; }
  void sb_read_start();
  void sb_write_start();
  // The address of a system-bus access; false, with sberror set, when the
  // access size is not supported.
  bool sb_address(reg_t* address);
  void sb_read();
  void sb_write();
  void compute_dmstatus();
  uint32_t read32(const uint8_t* memory, unsigned index) const;
  void write32(uint8_t* memory, unsigned index, uint32_t value);
  // The bytes of the memory window behind an access of len bytes at addr
  // that one region holds whole: where a load reads them and where a store
  // writes them (null in the read-only regions; only those a store reaches
  // are looked at for a store); both null when no region holds it.
  struct window_bytes_t {
    const uint8_t* read;
    uint8_t* write;
  };
  window_bytes_t window_bytes(reg_t addr, size_t len, bool for_store);
  // A notification's hart id, when it names a hart of the tables.
  bool notified_hart(size_t len, const uint8_t* bytes, unsigned* id) const;

  debug_module_config_t config;
  uint32_t program_buffer_bytes;
  uint32_t debug_progbuf_start;
  uint32_t debug_abstract_start;
  uint32_t custom_base = 0;
  simif_t* sim;
  std::unique_ptr<mmu_t> sba_mmu;  // physical accesses of the system bus, no hart

  uint8_t debug_rom_whereto[4] = {};
  uint8_t debug_abstract[4 * 12] = {};
  std::unique_ptr<uint8_t[]> program_buffer;
  uint8_t dmdata[DEBUG_DATA_SIZE] = {};

  std::vector<hart_debug_state> hart_state;
  uint8_t debug_rom_flags[DEBUG_ROM_FLAGS_SIZE] = {};

  dmcontrol_t dmcontrol = {};
  dmstatus_t dmstatus = {};
  abstractcs_t abstractcs = {};
  abstractauto_t abstractauto = {};
  uint32_t command = 0;
  uint16_t hawindowsel = 0;
  std::vector<bool> hart_array_mask;
  sbcs_t sbcs = {};
  uint32_t sbaddress[4] = {};
  uint32_t sbdata[4] = {};
  uint32_t challenge = 0;
  uint32_t response_offset;

  bool abstract_command_completed = false;
  uint32_t rti_remaining = 0;
  bool hart_available_state[2] = {true, true};
  uint32_t sb_read_wait = 0;
  uint32_t sb_write_wait = 0;
};
