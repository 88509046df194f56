#!/usr/bin/python3
"""The VST3 bundle's snapshot pictures are named after the class ID its factory reports for the
audio processor, and are the editor at 1x and 2x (PNG, the second twice the first's size).

Usage: check-vst3-snapshots.py BUNDLE.vst3
"""

import ctypes
import glob
import os
import struct
import sys

AUDIO_MODULE_CLASS = b"Audio Module Class"


class PClassInfo(ctypes.Structure):
    _fields_ = [("cid", ctypes.c_uint8 * 16), ("cardinality", ctypes.c_int32),
                ("category", ctypes.c_char * 32), ("name", ctypes.c_char * 64)]


def processor_class_id(library: str) -> str:
    """The factory's audio-module class ID, as 32 hexadecimal digits (the order VST3 prints)."""
    module = ctypes.CDLL(library)
    module.ModuleEntry.argtypes = [ctypes.c_void_p]
    module.ModuleEntry.restype = ctypes.c_bool
    module.GetPluginFactory.restype = ctypes.c_void_p
    if not module.ModuleEntry(None):
        sys.exit(f"{library}: ModuleEntry failed")
    factory = module.GetPluginFactory()
    # IPluginFactory's methods after FUnknown's three: getFactoryInfo, countClasses, getClassInfo.
    vtable = ctypes.cast(ctypes.cast(factory, ctypes.POINTER(ctypes.c_void_p))[0], ctypes.POINTER(ctypes.c_void_p))
    count = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p)(vtable[4])
    info = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_void_p, ctypes.c_int32, ctypes.POINTER(PClassInfo))(vtable[5])
    for index in range(count(factory)):
        entry = PClassInfo()
        if info(factory, index, ctypes.byref(entry)) == 0 and entry.category == AUDIO_MODULE_CLASS:
            return bytes(entry.cid).hex().upper()
    sys.exit(f"{library}: the factory lists no {AUDIO_MODULE_CLASS.decode()}")


def png_size(path: str) -> tuple[int, int]:
    with open(path, "rb") as file:
        header = file.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n" or header[12:16] != b"IHDR":
        sys.exit(f"{path}: not a PNG picture")
    return struct.unpack(">II", header[16:24])


def main() -> None:
    bundle = sys.argv[1]
    libraries = glob.glob(os.path.join(bundle, "Contents", "*-linux", "*.so"))
    if len(libraries) != 1:
        sys.exit(f"{bundle}: expected one Linux library in Contents/, found {libraries}")
    class_id = processor_class_id(libraries[0])
    folder = os.path.join(bundle, "Contents", "Resources", "Snapshots")
    pictures = sorted(os.listdir(folder)) if os.path.isdir(folder) else []
    expected = [f"{class_id}_snapshot.png", f"{class_id}_snapshot_2.0x.png"]
    if pictures != expected:
        sys.exit(f"{folder}: holds {pictures}, expected {expected} (the processor's class ID {class_id})")
    width, height = png_size(os.path.join(folder, expected[0]))
    doubled = png_size(os.path.join(folder, expected[1]))
    if doubled != (2 * width, 2 * height):
        sys.exit(f"{expected[1]}: {doubled[0]}x{doubled[1]}, expected twice {width}x{height}")
    print(f"{bundle}: snapshots {width}x{height} and {doubled[0]}x{doubled[1]}, named after class {class_id}")


if __name__ == "__main__":
    main()
