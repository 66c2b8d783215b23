#pragma once

struct lua_State;

// The usersystem group's hand-written operations, registered right after its generated
// layer: "UserSystemManager:registerInitCallback", "registerLoginCallback",
// "registerLogoutCallback", "registerExtraApiCallBack" and "purchase";
// "TamPushNotificationCenter:registerNotificationHandle";
// "TamCameraManager:registerCapturedHandler" and "unregisterHandler";
// "TamAudioManager:registerPlayHandler" and "registerRecordHandler". A class whose table
// is missing is skipped.
void registerKelUserSystemManualBindings(lua_State* L);
