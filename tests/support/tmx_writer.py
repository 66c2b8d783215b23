#!/usr/bin/python3
"""Re-encodes the tile layers of TMX maps in each layer encoding the map reader takes.

    tmx_writer.py MAP.tmx OUTDIR     writes OUTDIR/<name>.<encoding>.tmx for each encoding,
                                     with copies of the tilesets and images the map names
    tmx_writer.py --check MAP.tmx... writes each encoding into a temporary folder and has the
                                     tile-map editor (`tiled --export-map`) read it back; fails
                                     unless every layer comes back with the same gids

Encodings: "xml" (one tile element per cell), "csv", "base64", and base64 compressed with
"zlib", "gzip" or "zstd" (Debian's python3-zstandard). Run with Debian's /usr/bin/python3.
"""
import base64
import gzip
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

import zstandard

ENCODINGS = ["xml", "csv", "base64", "zlib", "gzip", "zstd"]


def decode(data):
    """The gids of a data element, whatever its encoding."""
    encoding = data.get("encoding", "")
    compression = data.get("compression", "")
    if encoding == "csv":
        return [int(t) for t in (data.text or "").replace("\n", "").split(",") if t.strip()]
    if encoding == "base64":
        raw = base64.b64decode((data.text or "").strip())
        if compression == "zlib":
            raw = zlib.decompress(raw)
        elif compression == "gzip":
            raw = gzip.decompress(raw)
        elif compression == "zstd":
            raw = zstandard.ZstdDecompressor().decompressobj().decompress(raw)
        return list(struct.unpack("<%dI" % (len(raw) // 4), raw))
    return [int(tile.get("gid", "0")) for tile in data.findall("tile")]


def encode(data, gids, width, encoding):
    """Rewrites the data element in place."""
    for child in list(data):
        data.remove(child)
    data.attrib.clear()
    data.text = None
    if encoding == "xml":
        data.text = "\n   "
        for gid in gids:
            tile = ET.SubElement(data, "tile")
            if gid:
                tile.set("gid", str(gid))
            tile.tail = "\n   "
        return
    if encoding == "csv":
        data.set("encoding", "csv")
        rows = [",".join(str(g) for g in gids[i:i + width]) for i in range(0, len(gids), width)]
        data.text = "\n" + ",\n".join(rows) + "\n"
        return
    raw = struct.pack("<%dI" % len(gids), *gids)
    data.set("encoding", "base64")
    if encoding == "zlib":
        raw = zlib.compress(raw)
    elif encoding == "gzip":
        raw = gzip.compress(raw, mtime=0)
    elif encoding == "zstd":
        raw = zstandard.ZstdCompressor().compress(raw)
    if encoding != "base64":
        data.set("compression", encoding)
    data.text = "\n   " + base64.b64encode(raw).decode("ascii") + "\n  "


def layer_gids(tree):
    """Each tile layer's name and gids, in document order."""
    return [(layer.get("name"), decode(layer.find("data"))) for layer in tree.getroot().iter("layer")]


def copy_references(map_path, out_dir):
    """Copies the tilesets and images the map names, keeping their relative places."""
    folder = os.path.dirname(os.path.abspath(map_path))
    root = ET.parse(map_path).getroot()
    for tileset in root.iter("tileset"):
        source = tileset.get("source")
        if source:
            shutil.copy(os.path.join(folder, source), os.path.join(out_dir, source))
            for image in ET.parse(os.path.join(folder, source)).getroot().iter("image"):
                shutil.copy(os.path.join(folder, image.get("source")), os.path.join(out_dir, image.get("source")))
        for image in tileset.iter("image"):
            shutil.copy(os.path.join(folder, image.get("source")), os.path.join(out_dir, image.get("source")))


def write_all(map_path, out_dir):
    """Writes every encoding of the map; returns the written paths by encoding."""
    name = os.path.splitext(os.path.basename(map_path))[0]
    copy_references(map_path, out_dir)
    written = {}
    for encoding in ENCODINGS:
        tree = ET.parse(map_path)
        for layer in tree.getroot().iter("layer"):
            data = layer.find("data")
            encode(data, decode(data), int(layer.get("width")), encoding)
        path = os.path.join(out_dir, "%s.%s.tmx" % (name, encoding))
        tree.write(path, encoding="UTF-8", xml_declaration=True)
        written[encoding] = path
    return written


def json_gids(layer):
    """The gids of an exported layer: the editor keeps the layer's encoding in its export."""
    if layer.get("encoding") != "base64":
        return layer["data"]
    data = ET.Element("data", encoding="base64")
    if layer.get("compression"):
        data.set("compression", layer["compression"])
    data.text = layer["data"]
    return decode(data)


def check(maps):
    failures = 0
    with tempfile.TemporaryDirectory(prefix="vostel-tmx-") as scratch:
        # The editor's settings, locks and caches stay in the scratch folder.
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=scratch, XDG_RUNTIME_DIR=scratch,
                   TMPDIR=scratch, XDG_CONFIG_HOME=scratch, XDG_CACHE_HOME=scratch)
        for map_path in maps:
            expected = layer_gids(ET.parse(map_path))
            for encoding, path in write_all(map_path, scratch).items():
                exported = path + ".json"
                result = subprocess.run(["tiled", "--export-map", "json", path, exported], env=env,
                                        capture_output=True, text=True)
                if result.returncode != 0 or not os.path.exists(exported):
                    print("%s: the editor cannot read it: %s" % (os.path.basename(path), result.stderr.strip()))
                    failures += 1
                    continue
                with open(exported) as f:
                    layers = [(l["name"], json_gids(l)) for l in json.load(f)["layers"] if l["type"] == "tilelayer"]
                if layers != expected:
                    print("%s: the editor reads other tiles" % os.path.basename(path))
                    failures += 1
                else:
                    print("%s: ok" % os.path.basename(path))
    return 1 if failures else 0


def main(argv):
    if len(argv) >= 2 and argv[0] == "--check":
        return check(argv[1:])
    if len(argv) != 2:
        print(__doc__)
        return 2
    os.makedirs(argv[1], exist_ok=True)
    write_all(argv[0], argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
