#pragma once

#include <string>
#include <vector>

namespace gx {
namespace network {

// One cookie as a line of the Netscape cookie-file layout.
struct CookieRecord {
    std::string domain;
    // True when the cookie also goes to the domain's subdomains.
    bool tailMatch = true;
    std::string path;
    bool secure = false;
    std::string name;
    std::string value;
    // Whole seconds since 1970 in decimal; "0" for a cookie that ends with the session.
    std::string expires = "0";
    // Written as the "#HttpOnly_" prefix of the domain.
    bool httpOnly = false;

    // The seven tab-separated fields, without a line feed.
    std::string toLine() const;
    // Reads one line of the layout (a trailing CR LF is allowed). False for comments,
    // blank lines and anything malformed.
    static bool fromLine(const std::string& line, CookieRecord* record);
    // Cookies are told apart by domain, path and name.
    bool sameCookie(const CookieRecord& other) const;
};

// The HTTP client's cookies, kept in memory and written to a file in the Netscape
// layout (readable by other HTTP tools). Not locked: the client guards it.
class CookieFile {
public:
    explicit CookieFile(const std::string& path) : _path(path) {}

    const std::string& getPath() const { return _path; }
    const std::vector<CookieRecord>& getRecords() const { return _records; }

    // Replaces the stored cookie with the same domain, path and name, or appends it.
    void addOrUpdateCookie(const CookieRecord& record);
    // Folds in what one transfer made of the cookies it was given: cookies it dropped
    // (deleted or expired by the server) go, new and changed ones are stored. Cookies
    // stored meanwhile by other transfers stay.
    void applyTransfer(const std::vector<CookieRecord>& before, const std::vector<CookieRecord>& after);

    // Adds the cookies of an existing file; false when there is none to read.
    bool readCookieFile();
    // Writes every cookie, readable by the owner only; false when the file cannot be written.
    bool writeCookieFile() const;

private:
    std::string _path;
    std::vector<CookieRecord> _records;
};

} // namespace network
} // namespace gx
