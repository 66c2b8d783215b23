/*
 * Keeps the SDK's shared state in two layers: ids and device values are worked out on first use
 * and cached in the object, while login data lives in the settings and is read from there at every
 * call. The ids come from Pyx.plist in the bundle, except that the channel prefers a name found in
 * a bundle folder. Password, sid and login token pass through CredentialSeal in both directions;
 * the other settings are stored as they are. Each setter flushes at once, so a change does not
 * wait for a later save.
 */
#include "sdk/core/ShareVale.h"

#include "sdk/core/CredentialSeal.h"

#include "host/device/Screen.h"
#include "host/storage/Bundle.h"
#include "host/storage/PropertyList.h"
#include "host/storage/Settings.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

namespace sdk {

namespace {

// These names are the storage format: renaming one makes the value already saved under the old
// name unreachable. The entries for password, sid and login token hold sealed text, so read them
// through readSealed(), not readText().
const char kLoginStyle[] = "Pyx_LoginStyle";
const char kUserName[] = "Pyx_username";
const char kPassWord[] = "Pyx_pwd";
const char kSid[] = "Pyx_sid";
const char kIsRz[] = "Pyx_isRz";
const char kSubUserName[] = "Pyx_subUserName";
const char kLoginToken[] = "Pyx_loginToken";
const char kNoticeId[] = "Pyx_noticeId";
const char kIsNotAutoLogin[] = "Pyx_isNotAutoLogin";
const char kPtbValue[] = "Pyx_ptbValue";
const char kSuHomeCount[] = "Pyx_suHomeCount";
const char kSuGiftCount[] = "Pyx_suGiftCount";
const char kSuCouponCount[] = "Pyx_suCouponCount";

// A function-local static, so the slot is built on first use and both sharedInstance() and
// distroyInstance() work on the same pointer.
std::unique_ptr<ShareVale>& sharedSlot() {
    static std::unique_ptr<ShareVale> slot;
    return slot;
}

// Converts the whole tree recursively. A kind without a case becomes null instead of being
// dropped, so an array keeps its length and the positions of its items.
JsonValue fromPropertyList(const host::PropertyListValue& value) {
    using Kind = host::PropertyListValue::Kind;
    switch (value.kind()) {
    case Kind::Boolean:
        return JsonValue(value.toBool());
    case Kind::Integer:
        return JsonValue(int64_t(value.toInt64()));
    case Kind::Float:
    case Kind::Double:
        return JsonValue(value.toDouble());
    case Kind::String:
        return JsonValue(value.string());
    case Kind::Array: {
        JsonValue::Array items;
        for (const auto& item : value.array())
            items.push_back(fromPropertyList(item));
        return JsonValue(std::move(items));
    }
    case Kind::Dictionary: {
        JsonValue result{JsonValue::Object()};
        for (const auto& entry : value.dictionary())
            result.set(entry.first, fromPropertyList(entry.second));
        return result;
    }
    default:
        return JsonValue();
    }
}

// The reverse of fromPropertyList(). Float and Double both arrive here as Real, so a Float that
// makes the round trip is written from a real number and its original width is not remembered.
host::PropertyListValue toPropertyList(const JsonValue& value) {
    switch (value.kind()) {
    case JsonValue::Kind::Bool:
        return host::PropertyListValue(value.boolValue());
    case JsonValue::Kind::Integer:
        return host::PropertyListValue(value.integer());
    case JsonValue::Kind::Real:
        return host::PropertyListValue(value.real());
    case JsonValue::Kind::Text:
        return host::PropertyListValue(value.text());
    case JsonValue::Kind::Array: {
        host::PropertyListValue::Array items;
        for (const JsonValue& item : value.array())
            items.push_back(toPropertyList(item));
        return host::PropertyListValue(std::move(items));
    }
    case JsonValue::Kind::Object: {
        host::PropertyListValue::Dictionary entries;
        for (const auto& entry : value.object())
            entries[entry.first] = toPropertyList(entry.second);
        return host::PropertyListValue(std::move(entries));
    }
    default:
        return host::PropertyListValue();
    }
}

// Puts the seal's key file in the folder of the settings file: "/a/b/s.plist" gives
// "/a/b/AccountSeal.key", and a bare "s.plist" gives "./AccountSeal.key". Sealed settings depend
// on that key, so the two files belong together.
std::string keyFileBeside(const std::string& settingsFile) {
    const size_t slash = settingsFile.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : settingsFile.substr(0, slash);
    return folder + "/AccountSeal.key";
}

} // namespace

ShareVale::ShareVale(host::Settings& settings, std::string bundleFolder)
    : _settings(settings), _bundleFolder(std::move(bundleFolder)),
      _seal(std::make_unique<CredentialSeal>(keyFileBeside(settings.file()))) {}

// Defined here, where CredentialSeal is a complete type, because destroying the unique_ptr needs
// it.
ShareVale::~ShareVale() = default;

ShareVale& ShareVale::sharedInstance() {
    // The main thread is the only user, but a second thread must still get the same one.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<ShareVale>& slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<ShareVale>(host::Settings::standard(), host::Bundle::mainPath());
    return *slot;
}

// References obtained earlier from sharedInstance() dangle after this. The next sharedInstance()
// builds a new object with empty caches; stored settings are not touched.
void ShareVale::distroyInstance() {
    sharedSlot().reset();
}

// Reads the file afresh at each call. An unreadable file and a root that is not a dictionary both
// give null, which plistText() then reports as absent.
JsonValue ShareVale::getPyxPlist() const {
    host::PropertyListValue value;
    if (!host::PropertyList::readFile(_bundleFolder + "/Pyx.plist", value) ||
        value.kind() != host::PropertyListValue::Kind::Dictionary)
        return JsonValue();
    return fromPropertyList(value);
}

// Accepts a number as well as text, so an id typed as an integer in the plist still works. The
// value refers into the local plist, so its text must be taken before this returns.
Text ShareVale::plistText(const char* key) const {
    const JsonValue plist = getPyxPlist();
    const JsonValue& value = plist[key];
    if (!value.isText() && !value.isNumber())
        return std::nullopt;
    return value.textForm();
}

// Only a found id is cached. While the key is absent the member stays unset, and each call reads
// the plist again; gameID() and appKey() work the same way.
Text ShareVale::appID() {
    if (!_appID)
        _appID = plistText("QUORIN_APPID");
    return _appID;
}

Text ShareVale::gameID() {
    if (!_gameID)
        _gameID = plistText("QUORIN_GAMEID");
    return _gameID;
}

Text ShareVale::appKey() {
    if (!_appKey)
        _appKey = plistText("QUORIN_APPKEY");
    return _appKey;
}

// The channel is the name of an entry, not the contents of a file. Directory order is unspecified,
// so the names are sorted to make the choice repeatable: with "b2" and "a 1" present, "a 1" comes
// first and is returned as "a1". Entries in subfolders count too, with their relative path as the
// name. A missing or empty folder gives an empty string.
std::string ShareVale::channelFromFolder(const std::string& folder) {
    std::error_code error;
    if (!std::filesystem::exists(folder, error))
        return std::string();
    std::vector<std::string> names;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        names.push_back(std::filesystem::relative(it->path(), folder, error).string());
    if (names.empty())
        return std::string();
    std::sort(names.begin(), names.end());
    std::string name = names.front();
    name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == ' ' || c == '\n'; }),
               name.end());
    return name;
}

// The folder's name wins over the plist's QUORIN_AGENT. A name made only of spaces and newlines is
// empty after stripping and falls back to the plist as well.
Text ShareVale::chanelid() {
    if (_chanelid)
        return _chanelid;
    const std::string fromFolder = channelFromFolder(_bundleFolder + "/PyxAppInfo/Channel");
    if (!fromFolder.empty())
        _chanelid = fromFolder;
    else
        _chanelid = plistText("QUORIN_AGENT");
    return _chanelid;
}

Text ShareVale::phoneType() {
    if (!_phoneType)
        _phoneType = std::string("3");
    return _phoneType;
}

Text ShareVale::version() {
    if (!_version)
        _version = host::Screen::main().systemVersion();
    return _version;
}

// A stored number is returned as text; any other kind counts as absent, the same as a missing key.
Text ShareVale::readText(const char* key) const {
    host::PropertyListValue value;
    if (!_settings.get(key, value) ||
        (value.kind() != host::PropertyListValue::Kind::String && !value.isNumber()))
        return std::nullopt;
    return value.toText();
}

// An absent value removes the key, so a later readText() reports it as absent and not as an empty
// string.
void ShareVale::writeText(const char* key, const Text& value) {
    if (value)
        _settings.setString(key, *value);
    else
        _settings.remove(key);
    _settings.flush();
}

std::optional<std::string> ShareVale::sealText(const std::string& clear) const {
    return _seal->seal(clear);
}

Text ShareVale::openText(const std::string& sealed) const {
    return _seal->open(sealed);
}

Text ShareVale::readSealed(const char* key) const {
    const Text stored = readText(key);
    return stored ? openText(*stored) : std::nullopt;
}

// When sealing fails, sealText() gives no value and writeText() removes the key, so a secret saved
// earlier under it is gone too.
void ShareVale::writeSealed(const char* key, const Text& value) {
    if (!value) {
        writeText(key, std::nullopt);
        return;
    }
    // A secret that cannot be sealed is not kept at all, rather than kept in the clear.
    writeText(key, sealText(*value));
}

// Written unsigned but returned signed: the cast keeps the low 32 bits, so 4294967295 becomes -1.
int32_t ShareVale::loginStyle() const {
    return int32_t(_settings.getInteger(kLoginStyle));
}
void ShareVale::setLoginStyle(uint32_t value) {
    _settings.set(kLoginStyle, host::PropertyListValue::unsignedInteger(value));
    _settings.flush();
}
Text ShareVale::userName() const {
    return readText(kUserName);
}
void ShareVale::setUserName(const Text& value) {
    writeText(kUserName, value);
}
Text ShareVale::passWord() const {
    return readSealed(kPassWord);
}
void ShareVale::setPassWord(const Text& value) {
    writeSealed(kPassWord, value);
}
Text ShareVale::sid() const {
    return readSealed(kSid);
}
void ShareVale::setSid(const Text& value) {
    writeSealed(kSid, value);
}
Text ShareVale::isRz() const {
    return readText(kIsRz);
}
void ShareVale::setIsRz(const Text& value) {
    writeText(kIsRz, value);
}
Text ShareVale::subUserName() const {
    return readText(kSubUserName);
}
void ShareVale::setSubUserName(const Text& value) {
    writeText(kSubUserName, value);
}
Text ShareVale::loginToken() const {
    return readSealed(kLoginToken);
}
void ShareVale::setLoginToken(const Text& value) {
    writeSealed(kLoginToken, value);
}
// Stored as a property list value and not as text, so a number comes back as a number, where
// readText() would return its text.
JsonValue ShareVale::noticeId() const {
    host::PropertyListValue value;
    return _settings.get(kNoticeId, value) ? fromPropertyList(value) : JsonValue();
}
void ShareVale::setNoticeId(const JsonValue& value) {
    _settings.set(kNoticeId, toPropertyList(value));
    _settings.flush();
}
bool ShareVale::isNotAutoLogin() const {
    return _settings.getBool(kIsNotAutoLogin);
}
void ShareVale::setIsNotAutoLogin(bool value) {
    _settings.setBool(kIsNotAutoLogin, value);
    _settings.flush();
}
Text ShareVale::ptbValue() const {
    return readText(kPtbValue);
}
void ShareVale::setPtbValue(const Text& value) {
    writeText(kPtbValue, value);
}
// The counters are plain stored numbers and a setter replaces the old value. To count one up, a
// caller reads it, adds and writes it back: 4 becomes 5 only through setSuHomeCount(5).
int64_t ShareVale::suHomeCount() const {
    return _settings.getInteger(kSuHomeCount);
}
void ShareVale::setSuHomeCount(int64_t value) {
    _settings.setInteger(kSuHomeCount, value);
    _settings.flush();
}
int64_t ShareVale::suGiftCount() const {
    return _settings.getInteger(kSuGiftCount);
}
void ShareVale::setSuGiftCount(int64_t value) {
    _settings.setInteger(kSuGiftCount, value);
    _settings.flush();
}
int64_t ShareVale::suCouponCount() const {
    return _settings.getInteger(kSuCouponCount);
}
void ShareVale::setSuCouponCount(int64_t value) {
    _settings.setInteger(kSuCouponCount, value);
    _settings.flush();
}

} // namespace sdk
