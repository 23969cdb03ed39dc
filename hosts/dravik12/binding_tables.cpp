// This build's host table layout, s_code layout, module records and binding
// constant, all from the one list file beside this one.
#define GV_BINDING_LIST "hosts/dravik12/binding_list.inc"
#include "runtime/binding/game_binding_tables.h"
