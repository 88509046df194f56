/* Aliases are glibc's own business: compat.h empties their macros. */
