/* glibc's barriers: values pass through a floating-point register the compiler cannot see into,
   so no constant folding or reordering crosses them. */
#ifndef TEVR_LIBM_MATH_BARRIERS_H
#define TEVR_LIBM_MATH_BARRIERS_H
#if defined(__x86_64__)
/* The constraint letter for an SSE register on x86-64; "w" below is its counterpart for the
   aarch64 floating-point registers. It is pasted after "=" or used alone in the asm operands. */
#define TEVR_LIBM_FP_REGISTER "x"
#elif defined(__aarch64__)
#define TEVR_LIBM_FP_REGISTER "w"
#else
#error "tevr_libm: no floating-point register constraint for this processor"
#endif
/* Returns x unchanged. The "0" constraint puts the input in the output's own register, so the
   empty asm emits no instruction, yet the compiler must treat the result as unknown and do later
   arithmetic at run time. */
#define math_opt_barrier(x)                                                                                            \
    ({                                                                                                                 \
        __typeof (x) __x;                                                                                              \
        __asm("" : "=" TEVR_LIBM_FP_REGISTER (__x) : "0"(x));                                                          \
        __x;                                                                                                           \
    })
/* Has no output, so volatile is what keeps the asm and the computation of x alive: an operation
   done only for its exception flags would otherwise be removed as dead code. */
#define math_force_eval(x)                                                                                             \
    do                                                                                                                 \
    {                                                                                                                  \
        __asm __volatile("" : : TEVR_LIBM_FP_REGISTER (x));                                                            \
    } while (0)
#endif
