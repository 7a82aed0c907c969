/*
 * Compiles the public device-library header as C, so that it stays valid C
 * (the layout checks in the header run here too).
 */
#include "TarvexNetSDK.h"

/* Keeps the translation unit non-empty; not exported. */
__attribute__((visibility("hidden"))) size_t tvx_header_c_check_login_size(void);

size_t tvx_header_c_check_login_size(void) { return sizeof(LoginParam); }
