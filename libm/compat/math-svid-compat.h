/* No SVID error handling: the behaviour of glibc's current symbol versions. */
#define LIBM_SVID_COMPAT 0
