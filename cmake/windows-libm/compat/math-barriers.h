/* glibc's x86 barriers for SSE2 maths: values pass through a register the compiler cannot see
   into, so no constant folding or reordering crosses them. */
#ifndef TEVR_LIBM_MATH_BARRIERS_H
#define TEVR_LIBM_MATH_BARRIERS_H
#define math_opt_barrier(x)                                                                                            \
    ({                                                                                                                 \
        __typeof (x) __x;                                                                                              \
        __asm("" : "=x"(__x) : "0"(x));                                                                                \
        __x;                                                                                                           \
    })
#define math_force_eval(x)                                                                                             \
    do                                                                                                                 \
    {                                                                                                                  \
        __asm __volatile("" : : "x"(x));                                                                               \
    } while (0)
#endif
