"""What the Standalone tests read and write: its settings file (JUCE's property file, the plug-in
state inside in JUCE's base-64), the recordings of jack_rec against tevr-render, and X window
dumps as PNG. Standard library only.

  settings FILE                         the remembered setup and sound, as JSON
  write-settings FILE [--state BLOB] [--mute 0|1] [--setup XML]
  state BLOB                            a state file's parameters, as JSON
  compare RECORDING COLUMN RENDER LATENCY   one output column against the render
  xwd-to-png XWD PNG
"""
import array
import json
import struct
import sys
import xml.etree.ElementTree as ElementTree
import zlib

JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
XML_MAGIC = 0x21324356


def juce_base64_decode(text):
    size_text, _, data = text.partition(".")
    size = int(size_text)
    bits = 0
    for position, char in enumerate(data):
        bits |= JUCE_BASE64.index(char) << (6 * position)
    return (bits & ((1 << (8 * size)) - 1)).to_bytes(size, "little")


def juce_base64_encode(blob):
    bits = int.from_bytes(blob, "little")
    chars = (len(blob) * 8 + 5) // 6
    return f"{len(blob)}." + "".join(JUCE_BASE64[(bits >> (6 * i)) & 63] for i in range(chars))


def state_parameters(blob):
    magic, size = struct.unpack_from("<II", blob)
    if magic != XML_MAGIC:
        raise SystemExit("not a plug-in state")
    root = ElementTree.fromstring(blob[8:8 + size].rstrip(b"\0"))
    values = {child.get("id"): float(child.get("value")) for child in root if child.get("id")}
    return {"parameters": values, "uiWidth": int(root.get("uiWidth", 0)), "uiHeight": int(root.get("uiHeight", 0))}


def read_settings(path):
    root = ElementTree.parse(path).getroot()
    values = {}
    for value in root.iter("VALUE"):
        children = list(value)
        values[value.get("name")] = children[0] if children else value.get("val")
    result = {}
    setup = values.get("audioSetup")
    if setup is not None and not isinstance(setup, str):
        result["audioSetup"] = dict(setup.attrib)
        result["audioSetup"]["midiInputs"] = [c.get("name") for c in setup.iter("MIDIINPUT")]
    if "shouldMuteInput" in values:
        result["shouldMuteInput"] = values["shouldMuteInput"]
    if values.get("filterState"):
        result["state"] = state_parameters(juce_base64_decode(values["filterState"]))
    for key in ("windowX", "windowY"):
        if key in values:
            result[key] = int(values[key])
    return result


def write_settings(path, state=None, mute=None, setup=None):
    root = ElementTree.Element("PROPERTIES")
    if mute is not None:
        ElementTree.SubElement(root, "VALUE", name="shouldMuteInput", val=mute)
    if state is not None:
        with open(state, "rb") as file:
            ElementTree.SubElement(root, "VALUE", name="filterState", val=juce_base64_encode(file.read()))
    if setup is not None:
        ElementTree.SubElement(root, "VALUE", name="audioSetup").append(ElementTree.fromstring(setup))
    ElementTree.ElementTree(root).write(path, encoding="UTF-8", xml_declaration=True)


def read_wav(path):
    """Channels of a PCM (16/24/32-bit) or IEEE-float WAV, as lists of floats in [-1, 1)."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise SystemExit(f"{path}: not a WAV file")
    position, fmt, samples = 12, None, None
    while position + 8 <= len(data):
        chunk, size = data[position:position + 4], struct.unpack_from("<I", data, position + 4)[0]
        body = data[position + 8:position + 8 + size]
        if chunk == b"fmt ":
            tag, channels, _, _, _, bits = struct.unpack_from("<HHIIHH", body)
            if tag == 0xFFFE:
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (tag, channels, bits)
        elif chunk == b"data":
            samples = body
        position += 8 + size + (size & 1)
    tag, channels, bits = fmt
    if tag == 3 and bits == 32:
        values = array.array("f", samples)
    elif tag == 1 and bits in (16, 32):
        values = array.array("h" if bits == 16 else "i", samples)
        scale = 1.0 / (1 << (bits - 1))
        values = [v * scale for v in values]
    elif tag == 1 and bits == 24:
        values = [int.from_bytes(samples[i:i + 3], "little", signed=True) / (1 << 23)
                  for i in range(0, len(samples) - 2, 3)]
    else:
        raise SystemExit(f"{path}: unsupported WAV format {fmt}")
    return [list(values[c::channels]) for c in range(channels)]


def write_float_wav(path, samples, rate=48000):
    data = array.array("f", samples).tobytes()
    with open(path, "wb") as file:
        file.write(b"RIFF" + struct.pack("<I", 4 + 26 + 8 + len(data)) + b"WAVE")
        file.write(b"fmt " + struct.pack("<IHHIIHHH", 18, 3, 1, rate, rate * 4, 4, 32, 0))
        file.write(b"data" + struct.pack("<I", len(data)) + data)


def first_sound(samples, threshold=1e-6):
    return next((i for i, v in enumerate(samples) if abs(v) > threshold), None)


def compare(recording, column, render, latency):
    """The recording's output column against the render, which has the latency taken out: the
    alignment is the reported latency, checked against the first click's onset in both."""
    recorded = read_wav(recording)[int(column)]
    rendered = read_wav(render)[0]
    latency = int(latency)
    onset_recorded, onset_rendered = first_sound(recorded), first_sound(rendered)
    if onset_recorded is None or onset_rendered is None:
        raise SystemExit("compare: no sound in the recording or the render")
    onset_lag = onset_recorded - onset_rendered
    count = min(len(recorded) - latency, len(rendered))
    difference = max(abs(recorded[latency + i] - rendered[i]) for i in range(count))
    peak = max(abs(v) for v in rendered[:count])
    print(json.dumps({"samples": count, "latency": latency, "onsetLag": onset_lag,
                      "maxDifference": difference, "peak": peak}))
    # jack_rec writes the click as 32-bit integers, up to a step of 2^-31 from the floats the
    # Standalone had. At 1x that leaves a few float steps; oversampled, the amp's quiet tails
    # magnify it: moving each sample of the click by one such step moves tevr-render's own HQ
    # output by up to 6e-5. A wrong channel, setting or alignment differs by the signal itself.
    if onset_lag != latency or difference > 1e-3 or peak < 1e-3:
        raise SystemExit("compare: the Standalone's output differs from the render")


def xwd_to_png(source, target):
    """A TrueColor ZPixmap X window dump (xwd -root) of 24 or 32 bits per pixel as an RGB PNG."""
    with open(source, "rb") as file:
        data = file.read()
    header = struct.unpack_from(">25I", data)
    header_size, width, height = header[0], header[4], header[5]
    bits_per_pixel, bytes_per_line, ncolors = header[11], header[12], header[19]
    byte_order = header[7]
    if bits_per_pixel not in (24, 32):
        raise SystemExit(f"xwd-to-png: {bits_per_pixel} bits per pixel")
    step = bits_per_pixel // 8
    pixels = header_size + ncolors * 12
    rows = bytearray()
    for y in range(height):
        line = data[pixels + y * bytes_per_line:pixels + y * bytes_per_line + width * step]
        rows.append(0)
        for x in range(0, len(line), step):
            pixel = line[x:x + step] if byte_order == 0 else line[x:x + step][::-1]
            rows += bytes((pixel[2], pixel[1], pixel[0]))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(target, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                   + chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


def main(arguments):
    command = arguments[0] if arguments else ""
    if command == "settings":
        print(json.dumps(read_settings(arguments[1]), sort_keys=True))
    elif command == "write-settings":
        options = dict(zip(arguments[2::2], arguments[3::2]))
        write_settings(arguments[1], options.get("--state"), options.get("--mute"), options.get("--setup"))
    elif command == "state":
        with open(arguments[1], "rb") as file:
            print(json.dumps(state_parameters(file.read()), sort_keys=True))
    elif command == "extract":
        write_float_wav(arguments[3], read_wav(arguments[1])[int(arguments[2])])
    elif command == "compare":
        compare(*arguments[1:5])
    elif command == "xwd-to-png":
        xwd_to_png(arguments[1], arguments[2])
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
