#!/usr/bin/python3
"""Writes the particle tests' property lists and images with plistlib, zlib and gzip.

Run from anywhere; the files land beside this script. Rerun only when a fixture changes.
"""

import base64
import gzip
import os
import plistlib
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(width, height, rgba):
    """A plain RGBA PNG of one colour."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    row = b"\x00" + bytes(rgba) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def write(name, data):
    path = os.path.join(HERE, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


COMMON = {
    "maxParticles": 40, "angle": 90.0, "angleVariance": 20.0, "duration": -1.0,
    "blendFuncSource": 770, "blendFuncDestination": 1,
    "startColorRed": 1.0, "startColorGreen": 0.5, "startColorBlue": 0.25, "startColorAlpha": 1.0,
    "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.1, "startColorVarianceBlue": 0.0,
    "startColorVarianceAlpha": 0.0,
    "finishColorRed": 0.0, "finishColorGreen": 0.0, "finishColorBlue": 1.0, "finishColorAlpha": 0.0,
    "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0, "finishColorVarianceBlue": 0.0,
    "finishColorVarianceAlpha": 0.0,
    "startParticleSize": 16.0, "startParticleSizeVariance": 4.0,
    "finishParticleSize": 4.0, "finishParticleSizeVariance": 0.0,
    "sourcePositionx": 480.0, "sourcePositiony": 200.0,
    "sourcePositionVariancex": 10.0, "sourcePositionVariancey": 5.0,
    "rotationStart": 0.0, "rotationStartVariance": 30.0, "rotationEnd": 180.0, "rotationEndVariance": 0.0,
    "particleLifespan": 2.0, "particleLifespanVariance": 0.5,
}

gravity = dict(COMMON, emitterType=0, gravityx=0.0, gravityy=-50.0, speed=120.0, speedVariance=20.0,
               radialAcceleration=5.0, radialAccelVariance=1.0, tangentialAcceleration=-3.0,
               tangentialAccelVariance=2.0, rotationIsDir=True, textureFileName="spot.png")
radius = dict(COMMON, emitterType=1, maxRadius=120.5, maxRadiusVariance=10.0, minRadius=20.25,
              minRadiusVariance=2.0, rotatePerSecond=30.75, rotatePerSecondVariance=5.0,
              textureFileName="spot.png", yCoordFlipped=-1)
radius_config = dict(radius, configName="editor")
spot = png(8, 8, (255, 255, 255, 255))

write("spot.png", spot)
write("a/b.png", png(4, 4, (255, 0, 0, 255)))
write("c/b.png", png(4, 4, (0, 255, 0, 255)))
write("b.png", png(4, 4, (0, 0, 255, 255)))
write("gravity.plist", plistlib.dumps(gravity))
write("radius.plist", plistlib.dumps(radius))
write("radius_config.plist", plistlib.dumps(radius_config))
write("unknown_emitter.plist", plistlib.dumps(dict(gravity, emitterType=2)))
inline = dict(gravity, textureFileName="inline_spot.png",
              textureImageData=base64.b64encode(gzip.compress(png(8, 8, (255, 200, 0, 255)), mtime=0)).decode())
write("inline.plist", plistlib.dumps(inline))
write("inline_zlib.plist", plistlib.dumps(dict(inline, textureImageData=base64.b64encode(
    zlib.compress(png(8, 8, (0, 200, 255, 255)))).decode(), textureFileName="inline_zlib.png")))
write("inline_not_gzip.plist", plistlib.dumps(dict(inline, textureImageData=base64.b64encode(
    b"plain bytes, not compressed").decode())))
write("inline_not_image.plist", plistlib.dumps(dict(inline, textureImageData=base64.b64encode(
    gzip.compress(b"no image format", mtime=0)).decode())))
write("binary.plist", plistlib.dumps(gravity, fmt=plistlib.FMT_BINARY))

# Seeds and regression inputs of the particle_plist fuzz target.
FUZZ = os.path.join(HERE, "..", "..", "fuzz", "particle_plist")


def fuzz(kind, name, data):
    path = os.path.join(FUZZ, kind, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


for name in ["gravity.plist", "radius.plist", "radius_config.plist", "inline.plist", "inline_zlib.plist",
             "binary.plist"]:
    with open(os.path.join(HERE, name), "rb") as f:
        fuzz("seeds", name, f.read())
huge = 3.0e38
fuzz("regressions", "extreme_values.plist", plistlib.dumps(dict(
    gravity, configName="x", blendFuncSource=huge, startColorRed=huge, startColorAlpha=-huge,
    finishColorVarianceRed=huge, startParticleSize=huge, finishParticleSize=-huge, speed=huge, gravityy=-huge,
    particleLifespan=0.0, particleLifespanVariance=huge, rotationEnd=huge, radialAcceleration=huge,
    tangentialAcceleration=-huge, textureFileName="")))
fuzz("regressions", "zero_life.plist", plistlib.dumps(dict(radius, particleLifespan=0.0, particleLifespanVariance=0.0,
                                                           maxRadius=huge, rotatePerSecond=huge)))
fuzz("regressions", "negative_total.plist", plistlib.dumps(dict(gravity, maxParticles=-5)))
fuzz("regressions", "too_many.plist", plistlib.dumps(dict(gravity, maxParticles=2000000000)))
fuzz("regressions", "strings.plist", plistlib.dumps(dict(gravity, maxParticles="12", emitterType="1",
                                                         particleLifespan="nan", yCoordFlipped="-1")))
fuzz("regressions", "inline_garbage.plist", plistlib.dumps(dict(
    gravity, textureFileName="", textureImageData="***" + base64.b64encode(gzip.compress(b"\x89PNG\r\n\x1a\n" + b"\0" * 64, mtime=0)).decode())))
