"""An independent codec of the RMI value format, for checking the C++ stream.

Numbers are little-endian. A size is one byte below 255, else 0xFF and a 4-byte
int. A string is a size and its bytes. With the bit mark on, each number, size
and string spends one mask bit (most significant first); a 1 bit means the value
is zero and its bytes are left out. A packet is [mask length as a size][mask][data];
a last mask byte with only 0 bits is not sent, a mask that runs out reads as 0 bits.
"""

import struct

SHORT_READ = 10008
LANG = 10009
NOT_UTF8 = "CSerializeStream::read(std::string& str) str not utf8"
READERS = {
    "byte": "CSerializeStream::read(byte& bt)",
    "short": "CSerializeStream::read(short& sl)",
    "int": "CSerializeStream::read(int& lv)",
    "long": "CSerializeStream::read(long64_t& ll)",
    "float": "CSerializeStream::read(float& fl)",
    "double": "CSerializeStream::read(double& fl)",
    "str": "CSerializeStream::read(std::string& str)",
    "packet": "CSerializeStream::parpareToRead()",
}
FORMATS = {"byte": "<B", "short": "<h", "int": "<i", "long": "<q", "float": "<I", "double": "<Q"}


class CodecError(Exception):
    def __init__(self, code, text):
        super().__init__(text)
        self.code = code
        self.text = text


def is_zero(kind, value):
    if kind in ("float", "double"):
        # value is the bit pattern; +0.0 and -0.0 are zero, NaN is not
        return value & ~(1 << (31 if kind == "float" else 63)) == 0
    return value == 0


class Writer:
    def __init__(self):
        self.data = bytearray()
        self.mask = bytearray()
        self.bit_mark = False
        self.bit = 0x80
        self.current = 0
        self.used = False

    def mark(self, one):
        if not self.bit_mark:
            return
        if one:
            self.current |= self.bit
            self.used = True
        self.bit >>= 1
        if self.bit == 0:
            self.mask.append(self.current)
            self.current = 0
            self.bit = 0x80

    def number(self, kind, value):
        """value: the integer, or the bit pattern of a float or double."""
        zero = is_zero(kind, value)
        if self.bit_mark:
            self.mark(zero)
            if zero:
                return
        self.data += struct.pack(FORMATS[kind], value)

    def size(self, n):
        if self.bit_mark:
            self.mark(n == 0)
            if n == 0:
                return
        self.data += raw_size(n)

    def string(self, text):
        self.size(len(text))
        self.data += text

    def exception(self, text, code):
        self.string(text.split(b"\0", 1)[0])
        self.number("int", code)

    def packet(self):
        if self.used and self.current != 0:
            self.mask.append(self.current)
        self.current = 0
        self.used = False
        self.bit = 0x80
        return bytes(raw_size(len(self.mask)) + self.mask + self.data)


def raw_size(n):
    return bytes([n]) if n < 255 else b"\xff" + struct.pack("<I", n)


def utf8_check(b):
    """The stream's check: 2- and 3-byte forms only need continuation bytes (a cut one
    at the very end passes); 4-byte forms must be complete characters U+10000..U+10FFFF."""
    i = 0
    while i < len(b):
        c = b[i]
        if c < 0x80:
            i += 1
        elif 0xC0 <= c <= 0xDF or 0xE0 <= c <= 0xEF:
            need = 1 if c <= 0xDF else 2
            if len(b) - i - 1 < need:
                return True
            if any(b[i + k] & 0xC0 != 0x80 for k in range(1, need + 1)):
                return False
            i += need + 1
        elif 0xF0 <= c <= 0xF4:
            try:
                b[i:i + 4].decode("utf-8")
            except UnicodeDecodeError:
                return False
            if len(b[i:i + 4]) < 4:
                return False
            i += 4
        else:
            return False
    return True


def utf8_to_units(b):
    """UTF-8 up to the first zero byte -> code points as they go into UTF-16; overlong
    forms decode to their value; surrogates, values above U+10FFFF and cut forms fail."""
    b = b.split(b"\0", 1)[0]
    out = []
    i = 0
    while i < len(b):
        c = b[i]
        if c < 0x80:
            value, follow = c, 0
        elif c & 0xE0 == 0xC0:
            value, follow = c & 0x1F, 1
        elif c & 0xF0 == 0xE0:
            value, follow = c & 0x0F, 2
        elif c & 0xF8 == 0xF0:
            value, follow = c & 0x07, 3
        else:
            raise CodecError(LANG, "nxf::CTranscoder::utf8s2utf16s")
        for k in range(1, follow + 1):
            if i + k >= len(b) or b[i + k] & 0xC0 != 0x80:
                raise CodecError(LANG, "nxf::CTranscoder::utf8s2utf16s")
            value = (value << 6) | (b[i + k] & 0x3F)
        if value == 0:
            break
        if 0xD800 <= value <= 0xDFFF or value > 0x10FFFF:
            raise CodecError(LANG, "nxf::CTranscoder::utf8s2utf16s")
        out.append(value)
        i += follow + 1
    return out


class Reader:
    def __init__(self, packet):
        self.data = packet
        self.pos = 0
        self.bit_mark = False
        n = self.raw_size()
        self.need(n, "packet")
        self.mask = packet[self.pos:self.pos + n]
        self.pos += n
        self.index = 0
        self.bit = 0x80

    def need(self, n, reader):
        if len(self.data) - self.pos < n:
            raise CodecError(SHORT_READ, "CSerializeStream::checkReadLength " + READERS[reader])

    def mark(self):
        if not self.bit_mark or self.index >= len(self.mask):
            return False
        one = bool(self.mask[self.index] & self.bit)
        self.bit >>= 1
        if self.bit == 0:
            self.bit = 0x80
            self.index += 1
        return one

    def take(self, fmt, reader):
        n = struct.calcsize(fmt)
        self.need(n, reader)
        value = struct.unpack_from(fmt, self.data, self.pos)[0]
        self.pos += n
        return value

    def raw_size(self):
        first = self.take("<B", "byte")
        return first if first != 0xFF else self.take("<I", "int")

    def number(self, kind):
        if self.mark():
            return 0
        return self.take(FORMATS[kind], kind)

    def size(self):
        return 0 if self.mark() else self.raw_size()

    def string(self):
        n = self.size()
        if n == 0:
            return b""
        self.need(n, "str")
        text = self.data[self.pos:self.pos + n]
        self.pos += n
        if not utf8_check(text):
            raise CodecError(SHORT_READ, NOT_UTF8)
        return text

    def exception(self):
        text = self.string()
        return text, self.number("int")
