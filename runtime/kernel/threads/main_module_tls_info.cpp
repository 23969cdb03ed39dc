/*
 * Reads the TLS record's address from the main module's header on each call.
 */
#include "runtime/kernel/threads/thread_block.h"
#include "runtime/image/module_loader.h"
#include "runtime/image/xex_image.h"
#include "runtime/image/xex_services.h"

uint32_t MainModuleTlsInfo() { return XexHeaderField(MainXexHeader(), xex::kTlsInfo); }
