"""Writes a Windows icon (.ico) whose pictures are the PNG files given.

An .ico is a 6-byte header, one 16-byte entry a picture, then the pictures;
Windows Vista and later read PNG pictures in it at any size. The bytes depend
only on the PNGs and their order, so the same PNGs give the same icon.
Usage: /usr/bin/python3 tools/make_ico.py OUT.ico PNG...
"""
import struct
import sys

PNG_SIGNATURE = b'\x89PNG\r\n\x1a\n'


def png_size(data, name):
    """The width and height in a PNG's header chunk."""
    if data[:8] != PNG_SIGNATURE or data[12:16] != b'IHDR':
        raise ValueError(f'{name} is not a PNG')
    return struct.unpack('>II', data[16:24])


def icon_bytes(pictures):
    """The .ico holding `pictures`, a list of (name, PNG bytes)."""
    header = struct.pack('<HHH', 0, 1, len(pictures))  # reserved, type 1 (icon), count
    entries = b''
    offset = len(header) + 16 * len(pictures)
    for name, data in pictures:
        width, height = png_size(data, name)
        if not (1 <= width <= 256 and 1 <= height <= 256):
            raise ValueError(f'{name} is {width}x{height}: an icon picture is 1 to 256 pixels a side')
        # 256 is written as 0; no palette; one plane; 32 bits a pixel (RGBA).
        entries += struct.pack('<BBBBHHII', width % 256, height % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return header + entries + b''.join(data for _, data in pictures)


def main(argv):
    if len(argv) < 3:
        sys.exit('usage: make_ico.py OUT.ico PNG...')
    pictures = []
    for name in argv[2:]:
        with open(name, 'rb') as f:
            pictures.append((name, f.read()))
    try:
        data = icon_bytes(pictures)
    except ValueError as error:
        sys.exit(f'make_ico: {error}')
    with open(argv[1], 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main(sys.argv)
