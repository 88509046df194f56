/* Forced into every glibc source compiled here: the glibc-internal words those files use, with
   the meaning they have inside glibc's own build of x86-64 libm, and nothing more. */
#ifndef TEVR_LIBM_COMPAT_H
#define TEVR_LIBM_COMPAT_H

/* The same code path on every target. A compiler that has fused multiply-adds (aarch64, x86-64
   with -mfma) announces it with __FP_FAST_FMA, and glibc's sources then compute exact products and
   their tables another way; aarch64's glibc rounds to integers with intrinsics (TOINT_INTRINSICS).
   Both are glibc's baseline x86-64 choice here. */
#undef __FP_FAST_FMA
#undef __FP_FAST_FMAF
#define TOINT_INTRINSICS 0

#include <errno.h>

#define attribute_hidden
#define __glibc_unlikely(cond) __builtin_expect ((cond), 0)
#define __glibc_likely(cond) __builtin_expect ((cond), 1)
#ifndef __always_inline
#define __always_inline __inline __attribute__ ((__always_inline__))
#endif
#define __set_errno(value) (errno = (value))

/* glibc's issignaling, which neither the C runtime nor glibc's strict headers offer: a NaN whose
   quiet bit is clear. */
static __inline int tevr_libm_issignaling_float (float x)
{
    union
    {
        float f;
        unsigned int u;
    } v = {x};
    return (v.u & 0x7fffffffu) > 0x7f800000u && (v.u & 0x00400000u) == 0;
}
static __inline int tevr_libm_issignaling_double (double x)
{
    union
    {
        double d;
        unsigned long long u;
    } v = {x};
    return (v.u & 0x7fffffffffffffffull) > 0x7ff0000000000000ull && (v.u & 0x0008000000000000ull) == 0;
}
#define issignaling(x)                                                                                                 \
    (sizeof (x) == sizeof (float) ? tevr_libm_issignaling_float (x) : tevr_libm_issignaling_double (x))

/* What glibc's include/endian.h tells its IBM-derived sources on a little-endian machine. */
#define LITTLE_ENDI 1
#define HIGH_HALF 1
#define LOW_HALF 0

/* The build names each entry point (-D__atan=...); glibc's aliases and symbol versions have no
   meaning here. */
#define libm_alias_double(from, to)
#define libm_alias_float(from, to)
#define libm_alias_finite(from, to)
#define libm_alias_double_other(from, to)
#define libm_alias_float_other(from, to)
#define strong_alias(from, to)
#define hidden_def(name)
#define versioned_symbol(lib, local, symbol, version)

/* glibc's shared helpers and tables, under names of our own, so that nothing the C runtime
   defines can meet them. */
#define __branred tevr_libm_branred
#define __sincostab tevr_libm_sincostab
#define __exp_data tevr_libm_exp_data
#define __log_data tevr_libm_log_data
#define __logf_data tevr_libm_logf_data
#define __pow_log_data tevr_libm_pow_log_data
#define __exp2f_data tevr_libm_exp2f_data
#define __powf_log2_data tevr_libm_powf_log2_data
#define __math_oflow tevr_libm_math_oflow
#define __math_uflow tevr_libm_math_uflow
#define __math_may_uflow tevr_libm_math_may_uflow
#define __math_divzero tevr_libm_math_divzero
#define __math_invalid tevr_libm_math_invalid
#define __math_check_oflow tevr_libm_math_check_oflow
#define __math_check_uflow tevr_libm_math_check_uflow
#define __math_oflowf tevr_libm_math_oflowf
#define __math_uflowf tevr_libm_math_uflowf
#define __math_may_uflowf tevr_libm_math_may_uflowf
#define __math_divzerof tevr_libm_math_divzerof
#define __math_invalidf tevr_libm_math_invalidf

#endif
