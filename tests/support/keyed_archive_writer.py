#!/usr/bin/env python3
"""Writes keyed archives (binary property lists with UID references) for the archive
reader's tests and fuzz corpus, and the channel configuration files made from them.

usage: keyed_archive_writer.py FOLDER
Writes into FOLDER:
  config.archive       a dictionary {"channel_type": "12", "name": "vostel", "ids": [1, 2.5],
                       "flag": true, "blob": b"\\x00\\x01", "nested": {"k": null}}
  nokey.archive        a dictionary without "channel_type"
  mutable.archive      NSMutableString and NSMutableData instances, a shared key object
  cycle.archive        an array that contains itself
  badref.archive       a reference past the object table
  oddcount.archive     a dictionary with two keys and one value
  unknown.archive      an instance of a class the reader does not know
  deep.archive         arrays nested 100 levels deep
  intkey.archive       a dictionary whose key is a number
  config.plist.cfg     the config dictionary as a plain XML property list
  config.des.cfg       config.archive encrypted with DES-ECB under "malvoste" (PKCS#7)
  nokey.des.cfg        nokey.archive encrypted the same way
  otherkey.des.cfg     config.archive encrypted under another key
"""
import os
import plistlib
import subprocess
import sys
from plistlib import UID


class Archive:
    def __init__(self):
        self.objects = ["$null"]
        self.classes = {}

    def add(self, value):
        self.objects.append(value)
        return UID(len(self.objects) - 1)

    def cls(self, name, chain):
        if name not in self.classes:
            self.classes[name] = self.add({"$classname": name, "$classes": chain + ["NSObject"]})
        return self.classes[name]

    def encode(self, value):
        if value is None:
            return UID(0)
        if isinstance(value, dict):
            keys = [self.encode(k) for k in value]
            objs = [self.encode(v) for v in value.values()]
            return self.add({"NS.keys": keys, "NS.objects": objs,
                             "$class": self.cls("NSDictionary", ["NSDictionary"])})
        if isinstance(value, list):
            objs = [self.encode(v) for v in value]
            return self.add({"NS.objects": objs, "$class": self.cls("NSArray", ["NSArray"])})
        return self.add(value)

    def dumps(self, root):
        return plistlib.dumps({"$archiver": "NSKeyedArchiver", "$version": 100000,
                               "$top": {"root": root}, "$objects": self.objects},
                              fmt=plistlib.FMT_BINARY, sort_keys=False)


CONFIG = {"channel_type": "12", "name": "vostel", "ids": [1, 2.5], "flag": True,
          "blob": b"\x00\x01", "nested": {"k": None}}


def archive_of(value):
    a = Archive()
    return a.dumps(a.encode(value))


def raw(objects, root=1):
    return plistlib.dumps({"$archiver": "NSKeyedArchiver", "$version": 100000,
                           "$top": {"root": UID(root)}, "$objects": objects},
                          fmt=plistlib.FMT_BINARY, sort_keys=False)


def encrypt(data, key_hex):
    return subprocess.run(["openssl", "enc", "-des-ecb", "-K", key_hex, "-provider", "legacy",
                           "-provider", "default"], input=data, check=True,
                          capture_output=True).stdout


def main(folder):
    os.makedirs(folder, exist_ok=True)

    def write(name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)

    config = archive_of(CONFIG)
    nokey = archive_of({"name": "vostel"})
    write("config.archive", config)
    write("nokey.archive", nokey)

    a = Archive()
    string_cls = a.cls("NSMutableString", ["NSMutableString", "NSString"])
    data_cls = a.cls("NSMutableData", ["NSMutableData", "NSData"])
    key = a.add({"NS.string": "shared", "$class": string_cls})
    blob = a.add({"NS.data": b"xyz", "$class": data_cls})
    inner = a.add({"NS.keys": [key], "NS.objects": [blob], "$class": a.cls("NSDictionary", ["NSDictionary"])})
    root = a.add({"NS.objects": [key, inner, key], "$class": a.cls("NSMutableArray", ["NSMutableArray"])})
    write("mutable.archive", a.dumps(root))

    array_cls = {"$classname": "NSArray", "$classes": ["NSArray", "NSObject"]}
    dict_cls = {"$classname": "NSDictionary", "$classes": ["NSDictionary", "NSObject"]}
    write("cycle.archive", raw(["$null", {"NS.objects": [UID(1)], "$class": UID(2)}, array_cls]))
    write("badref.archive", raw(["$null", {"NS.objects": [UID(40)], "$class": UID(2)}, array_cls]))
    write("oddcount.archive", raw(["$null", {"NS.keys": [UID(3), UID(3)], "NS.objects": [UID(3)],
                                             "$class": UID(2)}, dict_cls, "k"]))
    write("unknown.archive", raw(["$null", {"NS.x": 1, "$class": UID(2)},
                                  {"$classname": "NSURL", "$classes": ["NSURL", "NSObject"]}]))
    deep = ["$null"]
    for i in range(100):
        deep.append({"NS.objects": [UID(i + 2)] if i < 99 else [], "$class": UID(101)})
    deep.append(array_cls)
    write("deep.archive", raw(deep))
    write("intkey.archive", raw(["$null", {"NS.keys": [UID(3)], "NS.objects": [UID(3)], "$class": UID(2)},
                                 dict_cls, 7]))

    write("config.plist.cfg", plistlib.dumps(CONFIG | {"nested": {"k": "v"}}))
    key8 = b"malvosteq"[:8].hex()
    write("config.des.cfg", encrypt(config, key8))
    write("nokey.des.cfg", encrypt(nokey, key8))
    write("otherkey.des.cfg", encrypt(config, b"otherkey".hex()))


if __name__ == "__main__":
    main(sys.argv[1])
