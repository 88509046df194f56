/* An aarch64 python3 for the qemu tests, on Debian's arm64 libpython3.11: the arm64 interpreter
   package cannot be installed beside the amd64 one, its library and standard library can. */
#include <Python.h>

int main (int argc, char** argv)
{
    return Py_BytesMain (argc, argv);
}
