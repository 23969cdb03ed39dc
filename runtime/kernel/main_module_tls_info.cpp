/*
 * Reads the TLS info field from the main module's XEX header.
 */
#include "runtime/kernel/thread_block.h"
#include "runtime/module_loader.h"
#include "runtime/xex_image.h"
#include "runtime/xex_services.h"

uint32_t MainModuleTlsInfo() { return XexHeaderField(MainXexHeader(), xex::kTlsInfo); }
