#!/usr/bin/python3
"""Writes the sticker keyboard's emoji table from Unicode's emoji-test.txt.

Every fully-qualified sequence becomes one key, in the file's order (its groups run from
faces to flags), as a C++ source of UTF-8 string literals.
"""
import sys


def sequences(path):
    """The fully-qualified sequences of emoji-test.txt, each a str."""
    found = []
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            fields = line.split(";", 1)
            if len(fields) != 2 or line.startswith("#"):
                continue
            status = fields[1].split("#", 1)[0].strip()
            if status != "fully-qualified":
                continue
            found.append("".join(chr(int(unit, 16)) for unit in fields[0].split()))
    return found


def literal(text):
    return '"' + "".join("\\x%02x" % byte for byte in text.encode("utf-8")) + '"'


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: emojitable.py emoji-test.txt StickerEmojiTable.cpp")
    emoji = sequences(sys.argv[1])
    if not emoji:
        sys.exit("no fully-qualified sequences in " + sys.argv[1])
    rows = ",\n".join("    " + literal(e) for e in emoji)
    source = ("// Written by tools/emojitable/emojitable.py from emoji-test.txt; do not edit.\n"
              "#include \"sdk/kits/StickerEmoji.h\"\n\n"
              "namespace sdk {\n\nnamespace {\n\nconst char* const kStickerEmojiTable[] = {\n"
              "%s,\n};\n\n} // namespace\n\n"
              "std::size_t StickerEmoji::count() {\n"
              "    return sizeof(kStickerEmojiTable) / sizeof(kStickerEmojiTable[0]);\n}\n\n"
              "const char* StickerEmoji::at(std::size_t index) {\n"
              "    return index < count() ? kStickerEmojiTable[index] : \"\";\n}\n\n"
              "} // namespace sdk\n" % rows)
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write(source)


if __name__ == "__main__":
    main()
