/* glibc's SET_RESTORE_ROUND: the rounding mode is set for the block and put back when it ends;
   the other control bits (flush-to-zero included) are left as the caller set them. */
#ifndef TEVR_LIBM_FENV_PRIVATE_H
#define TEVR_LIBM_FENV_PRIVATE_H
#include <fenv.h>

#if defined(__x86_64__)
/* SSE maths: the MXCSR rounding bits (fenv.h's modes, shifted by 3). */
static __inline unsigned int tevr_libm_control (void)
{
    unsigned int mxcsr;
    __asm__("stmxcsr %0" : "=m"(*&mxcsr));
    return mxcsr;
}
static __inline void tevr_libm_set_control (unsigned int mxcsr) { __asm__ __volatile__("ldmxcsr %0" : : "m"(*&mxcsr)); }
#define TEVR_LIBM_ROUND_BITS 0x6000u
#define TEVR_LIBM_ROUND_SHIFT 3
#elif defined(__aarch64__)
/* The FPCR's RMode bits, where fenv.h's modes already are. */
static __inline unsigned int tevr_libm_control (void) { return __builtin_aarch64_get_fpcr(); }
static __inline void tevr_libm_set_control (unsigned int fpcr) { __builtin_aarch64_set_fpcr (fpcr); }
#define TEVR_LIBM_ROUND_BITS 0xc00000u
#define TEVR_LIBM_ROUND_SHIFT 0
#else
#error "tevr_libm: no rounding-mode access for this processor"
#endif

static __inline void tevr_libm_reset_round (const unsigned int* saved)
{
    const unsigned int control = tevr_libm_control();
    if (((control ^ *saved) & TEVR_LIBM_ROUND_BITS) != 0)
        tevr_libm_set_control ((control & ~TEVR_LIBM_ROUND_BITS) | (*saved & TEVR_LIBM_ROUND_BITS));
}

static __inline unsigned int tevr_libm_hold_set_round (int mode)
{
    const unsigned int saved = tevr_libm_control();
    const unsigned int wanted = (unsigned int) mode << TEVR_LIBM_ROUND_SHIFT;
    if (((saved ^ wanted) & TEVR_LIBM_ROUND_BITS) != 0)
        tevr_libm_set_control ((saved & ~TEVR_LIBM_ROUND_BITS) | wanted);
    return saved;
}

#define SET_RESTORE_ROUND(RM)                                                                                          \
    unsigned int tevr_saved_round __attribute__ ((__cleanup__ (tevr_libm_reset_round))) = tevr_libm_hold_set_round (RM)
#define SET_RESTORE_ROUND_53BIT(RM) SET_RESTORE_ROUND (RM)
#define SET_RESTORE_ROUNDF(RM) SET_RESTORE_ROUND (RM)
#endif
