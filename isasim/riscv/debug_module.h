// The external debug module's configuration record.  The simulator top
// takes one at construction; the module itself joins the top with the debug
// work (until then the top maps nothing at address 0 and hart resets are not
// reported anywhere).
#pragma once

#include <cstdint>

struct debug_module_config_t {
  uint32_t progbufsize = 2;            // program-buffer size in words
  uint32_t max_sba_data_width = 0;     // system-bus access width in bits; 0: none
  bool require_authentication = false;
  uint32_t abstract_rti = 0;           // Run-Test/Idle cycles per abstract command
  bool support_hasel = true;
  bool support_abstract_csr_access = true;
  bool support_abstract_fpr_access = true;
  bool support_haltgroups = true;
  bool support_impebreak = true;
};
