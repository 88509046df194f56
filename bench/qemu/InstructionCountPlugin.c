/* A qemu TCG plug-in that counts the guest instructions a program executes and prints the total
   at exit ("instructions N" on stderr): the aarch64 counterpart of callgrind's count, for
   scripts/bench-arm64.sh. Each translated block adds its instruction count inline when it runs.
   Debian ships qemu with plug-in support but without the plug-in header or example plug-ins, so
   the few entry points used are declared here as qemu 7.2's plug-in API (version 1) defines them. */
#include <inttypes.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

typedef uint64_t qemu_plugin_id_t;
typedef struct qemu_info_t qemu_info_t;
struct qemu_plugin_tb;

enum qemu_plugin_op
{
    QEMU_PLUGIN_INLINE_ADD_U64,
};

typedef void (*qemu_plugin_vcpu_tb_trans_cb_t) (qemu_plugin_id_t id, struct qemu_plugin_tb* tb);
typedef void (*qemu_plugin_udata_cb_t) (qemu_plugin_id_t id, void* userdata);

void qemu_plugin_register_vcpu_tb_trans_cb (qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
void qemu_plugin_register_vcpu_tb_exec_inline (struct qemu_plugin_tb* tb, enum qemu_plugin_op op, void* ptr,
                                               uint64_t imm);
size_t qemu_plugin_tb_n_insns (const struct qemu_plugin_tb* tb);
void qemu_plugin_register_atexit_cb (qemu_plugin_id_t id, qemu_plugin_udata_cb_t cb, void* userdata);

__attribute__ ((visibility ("default"))) int qemu_plugin_version = 1;

static uint64_t instructions;

static void translated (qemu_plugin_id_t id, struct qemu_plugin_tb* tb)
{
    (void) id;
    qemu_plugin_register_vcpu_tb_exec_inline (tb, QEMU_PLUGIN_INLINE_ADD_U64, &instructions,
                                              qemu_plugin_tb_n_insns (tb));
}

static void exiting (qemu_plugin_id_t id, void* userdata)
{
    (void) id;
    (void) userdata;
    fprintf (stderr, "instructions %" PRIu64 "\n", instructions);
}

__attribute__ ((visibility ("default"))) int qemu_plugin_install (qemu_plugin_id_t id, const qemu_info_t* info,
                                                                  int argc, char** argv)
{
    (void) info;
    (void) argc;
    (void) argv;
    qemu_plugin_register_vcpu_tb_trans_cb (id, translated);
    qemu_plugin_register_atexit_cb (id, exiting, NULL);
    return 0;
}
