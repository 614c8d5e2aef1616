// The host's handle on the REF library: finds and opens it, binds the REF API
// in slot order, initialises the model and offers the checker the composite
// operations it needs.
#pragma once

#include <cstdint>
#include <string>

#include "cosim/cosim_api.h"
#include "cosim/cosim_state.h"

// The REF library given on the command line (--diff); null: the proxy
// variant finds the library itself.
extern char* cosim_ref_so;

// Where a proxy variant looks for its library when no path was given.
struct RefLocation {
  const char* env_name;   // environment variable naming a directory
  const char* file_name;  // the library below that directory
};

class AbstractRefProxy {
 public:
  // Opens the library and binds the REF API; when ram_size is not 0 it is
  // passed to cosim_set_ramsize, then cosim_init runs.  `core` is unused.
  // A library that cannot be used stops the program.
  AbstractRefProxy(int core, uint64_t ram_size, const char* env_name, const char* file_name);
  ~AbstractRefProxy();
  AbstractRefProxy(const AbstractRefProxy&) = delete;
  AbstractRefProxy& operator=(const AbstractRefProxy&) = delete;

  // The bound functions in slot order; null when the library lacks one.
#define COSIM_API_X_MEMBER(slot, name, member, need, result, host_params, ref_params) \
  name##_fn member = nullptr;
  COSIM_API_FUNCTIONS(COSIM_API_X_MEMBER)
#undef COSIM_API_X_MEMBER

  void* so_handler = nullptr;

  // Path of the library that was opened.
  const std::string& library_path() const { return lib_path; }

 protected:
  void* load_handler(const char* env_name, const char* file_name);

 private:
  void bind(uint64_t ram_size);
  std::string lib_path;
};

class RefProxy : public AbstractRefProxy {
 public:
  RefProxy(int core, uint64_t ram_size, const char* env_name, const char* file_name);
  virtual ~RefProxy();

  // The answer of cosim_disambiguation_state; false when the REF lacks it.
  virtual bool in_disambiguation_state();

  // Fills the register block from the design's state and copies it into
  // the REF.
  void regcpy(const CoSimState* state);
  // 0 when the register block (as last read back from the REF) matches the
  // design's state, else 1.  The pc is not compared.
  int compare(const CoSimState* state);
  // Prints a line per differing register; with no state, the REF prints its
  // own registers.
  void display(const CoSimState* state = nullptr);
  // Makes the registers that are not compared equal in the design's view:
  // mip, which the board does not report (it arrives as 0).
  void do_csr_waive(CosimRegBlock& dut) const;
  // Hands the flash image to the REF.
  void flash_init(const void* bytes, uint64_t size, const char* path);

  // The REF register block in the host form, the only buffer passed to
  // cosim_regcpy.  It has room for the larger vector form, so that a REF of
  // that form cannot write past it.
  union {
    CosimRegBlock regs;
    uint64_t regs_storage[COSIM_VEC_REG_SIZE / 8];
  };

 private:
  // Stops the program unless the REF copies exactly the host form.
  void check_register_form();
};

// The reference interpreter, found below $VOREL_HOME.
class VorelProxy : public RefProxy {
 public:
  VorelProxy(int core, uint64_t ram_size);
};

// The ISA simulator, found below $KESTIN_HOME.
class KestinProxy : public RefProxy {
 public:
  KestinProxy(int core, uint64_t ram_size);
};

// A library whose path must come from --diff.
class LinkedProxy : public RefProxy {
 public:
  LinkedProxy(int core, uint64_t ram_size);
};

// Builds the design's view of the register block from its state record.
void fill_reg_block(CosimRegBlock& block, const CoSimState& state);

// Register names in display order with their word index in the block.
struct RegName {
  const char* name;
  int word;
};
extern const RegName* const kRegDisplayOrder;
extern const int kRegDisplayCount;
