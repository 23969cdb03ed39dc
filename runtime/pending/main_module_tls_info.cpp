// The main module's TLS information comes from its XEX header once the
// module loader keeps one; until then no image has a TLS record and every
// thread gets the 256-byte TLS area.
#include "runtime/kernel/thread_block.h"

uint32_t MainModuleTlsInfo() { return 0; }
