#pragma once

// The one place for the engine's built-in keys. Each has a default that a deployment
// replaces by defining the macro at build time (-DGX_...=\"...\"). Keys are never logged.

// Seed of the scrambled-file format: the lead-byte table, the check function and the
// per-key offsets all follow from it. Files scrambled under one seed read only under it.
#ifndef GX_FILE_SCRAMBLE_KEY
#define GX_FILE_SCRAMBLE_KEY "q7Vd#Lw2!mZ8rTe4@Hk9xPc1$Ya6nBf3"
#endif

// ---- Resource lists and GXZp data (resource manager and compressed-data helpers) ----
// The list keys encipher "remap.list", the game file list and the pack list; the tools
// that make those files read the same values from here. Of each key only the first 16
// bytes take part in the cipher.
#ifndef GX_REMAP_LIST_KEY
#define GX_REMAP_LIST_KEY "Bn%P#|,M;y|Nf)#a"
#endif
#ifndef GX_GAME_FILE_LIST_KEY
#define GX_GAME_FILE_LIST_KEY "S?mLWA,o0h-@ha(I&^aS><)Z:>X|H=$JXz*.DGmAj&9/Q{/ftk"
#endif
#ifndef GX_PACK_LIST_KEY
#define GX_PACK_LIST_KEY "vL3J@fmx*i(%QtQlY1yOM>Lr0hgQ6(E|N>}7Q5X0!Z(;iUr"
#endif
// Four 32-bit words; the GXZp keystream is made from them once per process.
#ifndef GX_GXZP_KEY
#define GX_GXZP_KEY 0x1231fa3e, 0x250d2aa4, 0xe7234240, 0x109302d9
#endif

// ---- Script packages ----
// Enciphers the script packages; gxpack builds them under the same value. Only the first
// 16 bytes take part in the cipher.
#ifndef GX_SCRIPT_PACKAGE_KEY
#define GX_SCRIPT_PACKAGE_KEY                                                                                \
    "W<Q^jvGe;>b-0ArgrfYS5IR;a.nG}5w.G[hsL*g@V^(sP1ok*oCH#NSBcUAVBk:69O/:Cf+hvbkwg<CS)0s)ThQ2ivXS(3@o9"      \
    "Ay.BEK*NxHBJG0(wt_~aSnu!zp+V6m([<[_*;t^puSpy.:5ePvm~@"
#endif
// The Ed25519 public key (base64 of its 32 bytes) that downloaded packages must be signed
// for. The settings key "ScriptPackagePublicKey" overrides it; its private half is not
// kept anywhere, so a deployment that ships updates sets its own.
#ifndef GX_SCRIPT_PACKAGE_PUBLIC_KEY
#define GX_SCRIPT_PACKAGE_PUBLIC_KEY "bqAZatYR4Nbg6fSGvsucplbuNiCTzL4pW0c+yDoBKZU="
#endif

// ---- Channel aggregation SDK ----
// The product key (8 decimal digits) and product code (32 decimal digits) the SDK's
// operator issues for the game. Empty by default; the settings keys "ChannelProductKey"
// and "ChannelProductCode" override them.
#ifndef GX_CHANNEL_PRODUCT_KEY
#define GX_CHANNEL_PRODUCT_KEY ""
#endif
#ifndef GX_CHANNEL_PRODUCT_CODE
#define GX_CHANNEL_PRODUCT_CODE ""
#endif

namespace gx {
namespace keys {

inline constexpr const char* kFileScrambleKey = GX_FILE_SCRAMBLE_KEY;

inline constexpr const char* kRemapListKey = GX_REMAP_LIST_KEY;
inline constexpr const char* kGameFileListKey = GX_GAME_FILE_LIST_KEY;
inline constexpr const char* kPackListKey = GX_PACK_LIST_KEY;
inline constexpr unsigned int kGxzpKey[4] = {GX_GXZP_KEY};

inline constexpr const char* kScriptPackageKey = GX_SCRIPT_PACKAGE_KEY;
inline constexpr const char* kScriptPackagePublicKey = GX_SCRIPT_PACKAGE_PUBLIC_KEY;

inline constexpr const char* kChannelProductKey = GX_CHANNEL_PRODUCT_KEY;
inline constexpr const char* kChannelProductCode = GX_CHANNEL_PRODUCT_CODE;

} // namespace keys
} // namespace gx
