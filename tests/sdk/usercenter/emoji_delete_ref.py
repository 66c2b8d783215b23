#!/usr/bin/python3
"""Reference answers for the comment bar's delete key, from Python's re.

Reads emoji-test.txt (the path is the argument); for every fully-qualified sequence, with
"ab" before it and the caret after it, prints the sequence's code points in hexadecimal,
a semicolon and the UTF-16 units the delete key removes.
"""

import re
import sys

E = "[\u2600-\u27BF\U0001F300-\U0001F77F\U0001F900-\U0001F9FF]"
PATTERN = re.compile("[\U0001F1E6-\U0001F1FF]{2}|" + E + "[\U0001F3FB-\U0001F3FF]|" + E + "\uFE0F|" + E)


def units(text):
    return len(text.encode("utf-16-le")) // 2


def removed(text, caret):
    for match in PATTERN.finditer(text):
        if units(text[:match.end()]) == caret:
            return units(match.group(0))
    return 1


def main():
    with open(sys.argv[1], encoding="utf-8") as lines:
        for line in lines:
            fields = line.split(";", 1)
            if line.startswith("#") or len(fields) != 2:
                continue
            if fields[1].split("#", 1)[0].strip() != "fully-qualified":
                continue
            codes = fields[0].split()
            text = "ab" + "".join(chr(int(c, 16)) for c in codes)
            print("%s;%d" % (" ".join(codes), removed(text, units(text))))


if __name__ == "__main__":
    main()
