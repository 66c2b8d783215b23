#!/usr/bin/env python3
"""Writes the expected SAX event dumps of the XML corpus beside it, from Python's xml.sax.

For each NAME.xml:
  NAME.own.txt       events the engine's in-place reader must deliver
  NAME.tinyxml2.txt  events of the tinyxml2 road (documents tinyxml2 accepts)

Both readers differ from a conforming parser (expat) in a few known ways, which are applied to
Python's events here: text runs are cut at every piece of markup, and a run of white space
alone is not reported; the in-place reader drops CDATA sections, the tinyxml2 road reports
each as a text of its own. The corpus holds only documents where that is the whole
difference. A broken document ends its dump with "error" after the events Python
delivered before the fault.

Run it after changing the corpus: python3 tests/data/xml/make_expected.py
"""

import glob
import io
import os
import xml.sax
import xml.sax.handler

HERE = os.path.dirname(os.path.abspath(__file__))
# Well-formed, but tinyxml2 refuses a processing instruction inside an element.
TINYXML2_REJECTS = {"pi_in_contents"}
SPACE = " \t\n\r"


def quote(text):
    """The text as UTF-8 in double quotes; quote, backslash and control bytes escaped."""
    out = bytearray(b'"')
    for b in text.encode("utf-8"):
        if b in (0x22, 0x5C):
            out += b"\\" + bytes([b])
        elif b < 0x20 or b == 0x7F:
            out += b"\\x%02x" % b
        else:
            out.append(b)
    out += b'"'
    return out.decode("utf-8")


class Recorder(xml.sax.handler.ContentHandler):
    def __init__(self, cdata_as_text):
        super().__init__()
        self.cdata_as_text = cdata_as_text
        self.lines = []
        self.run = []
        self.in_cdata = False

    def flush(self):
        text = "".join(self.run)
        self.run = []
        if self.in_cdata:
            if self.cdata_as_text:
                self.lines.append("text " + quote(text))
        elif text.strip(SPACE):
            self.lines.append("text " + quote(text))

    def startElement(self, name, attrs):
        self.flush()
        pairs = "".join(" %s=%s" % (k, quote(attrs[k])) for k in attrs.getNames())
        self.lines.append("start " + name + pairs)

    def endElement(self, name):
        self.flush()
        self.lines.append("end " + name)

    def characters(self, content):
        self.run.append(content)

    def processingInstruction(self, target, data):
        self.flush()

    # lexical events
    def comment(self, content):
        self.flush()

    def startCDATA(self):
        self.flush()
        self.in_cdata = True

    def endCDATA(self):
        self.flush()
        self.in_cdata = False

    def startDTD(self, name, public_id, system_id):
        self.flush()

    def endDTD(self):
        pass

    def startEntity(self, name):
        pass

    def endEntity(self, name):
        pass


def dump(data, cdata_as_text):
    recorder = Recorder(cdata_as_text)
    parser = xml.sax.make_parser()
    parser.setContentHandler(recorder)
    parser.setProperty(xml.sax.handler.property_lexical_handler, recorder)
    parser.setFeature(xml.sax.handler.feature_external_ges, False)
    ok = True
    try:
        parser.parse(io.BytesIO(data))
    except xml.sax.SAXParseException:
        ok = False
    recorder.flush()  # a run Python delivered before a fault counts too
    return recorder.lines + (["ok"] if ok else ["error"])


def main():
    for path in sorted(glob.glob(os.path.join(HERE, "*.xml"))):
        with open(path, "rb") as f:
            data = f.read()
        base = path[: -len(".xml")]
        own = dump(data, cdata_as_text=False)
        with open(base + ".own.txt", "w", encoding="utf-8", newline="\n") as f:
            f.write("\n".join(own) + "\n")
        if own[-1] == "ok" and os.path.basename(base) not in TINYXML2_REJECTS:
            with open(base + ".tinyxml2.txt", "w", encoding="utf-8", newline="\n") as f:
                f.write("\n".join(dump(data, cdata_as_text=True)) + "\n")


if __name__ == "__main__":
    main()
