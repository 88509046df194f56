/* glibc's generic choice: fmax and fmin as comparisons, as on x86-64 (aarch64's glibc uses its
   instructions; the results only differ for NaN, but one code path is the rule here). */
#define USE_FMAX_BUILTIN 0
#define USE_FMIN_BUILTIN 0
