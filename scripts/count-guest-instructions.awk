# Guest instructions executed, from qemu-user's logs with -d in_asm,exec,nochain: the size of each
# translated block (in_asm lists its instructions once), added up at each execution of the block
# (exec, one line per execution since nochain keeps blocks from jumping to each other directly).
# Prints the total and how many executions named a block that in_asm never listed (should be 0).
/^IN:/ {
    block = ""
    next
}
/^0x[0-9a-f]+:  [0-9a-f]+ / {
    if (block == "") {
        block = substr($1, 3, length($1) - 3)
        sub(/^0+/, "", block)
        size[block] = 0
    }
    size[block]++
    next
}
/^Trace / {
    split($4, fields, "/")
    pc = fields[2]
    sub(/^0+/, "", pc)
    if (!(pc in size))
        unknown++
    total += size[pc]
}
END { printf "%d %d\n", total, unknown }
