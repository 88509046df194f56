/* glibc's SET_RESTORE_ROUND on SSE maths: the MXCSR rounding bits are set for the block and put
   back when it ends; the other bits (flush-to-zero included) are left as the caller set them. */
#ifndef TEVR_LIBM_FENV_PRIVATE_H
#define TEVR_LIBM_FENV_PRIVATE_H
#include <fenv.h>

static __inline void tevr_libm_reset_round (const unsigned int* saved)
{
    unsigned int mxcsr;
    __asm__("stmxcsr %0" : "=m"(*&mxcsr));
    mxcsr = (mxcsr & ~0x6000u) | (*saved & 0x6000u);
    __asm__ __volatile__("ldmxcsr %0" : : "m"(*&mxcsr));
}

static __inline unsigned int tevr_libm_hold_set_round (int mode)
{
    unsigned int mxcsr, saved;
    __asm__("stmxcsr %0" : "=m"(*&mxcsr));
    saved = mxcsr;
    mxcsr = (mxcsr & ~0x6000u) | ((unsigned int) mode << 3);
    __asm__ __volatile__("ldmxcsr %0" : : "m"(*&mxcsr));
    return saved;
}

#define SET_RESTORE_ROUND(RM)                                                                                          \
    unsigned int tevr_saved_round __attribute__ ((__cleanup__ (tevr_libm_reset_round))) = tevr_libm_hold_set_round (RM)
#define SET_RESTORE_ROUND_53BIT(RM) SET_RESTORE_ROUND (RM)
#define SET_RESTORE_ROUNDF(RM) SET_RESTORE_ROUND (RM)
#endif
