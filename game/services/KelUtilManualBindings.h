#pragma once

struct lua_State;

// The util group's hand-written operations, registered right after its generated layer:
// the request operations of "TamHttpClient", the script globals "millisecondNow",
// "TamMD5", "TamAesEncrypt", "TamAesEncrypt2" and "TamFileMD5", "MD5Task:fileMD5Asyn",
// "gx.ResourceManager:addDownloadResEventHandler", "gx.Sprite:registerUpdateEndHandle",
// "TamEngineUtil:registerInvokeInfoHandler", "TamHttpServer:registerRequestScript",
// "KelNetworkUtil:addNetworkStatusEventListener" and the three listeners of
// "KelDeviceStatusListener".
// A class whose table is missing is skipped.
void registerKelUtilManualBindings(lua_State* L);
