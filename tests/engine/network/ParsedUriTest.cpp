#include <random>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "network/ParsedUri.h"

using gx::network::ParsedUri;

namespace {

// Every part in one line, so a table row states the whole expected result.
std::string describe(const ParsedUri& uri) {
    if (!uri.isValid())
        return "invalid";
    return "scheme=" + uri.getScheme() + (uri.isSecure() ? " secure" : "") + " user=" + uri.getUserName() +
           " password=" + uri.getPassword() + " host=" + uri.getHost() + " hostName=" + uri.getHostName() +
           (uri.hasAuthority() ? " authority=" + uri.getAuthority() : " no-authority") +
           " port=" + std::to_string(uri.getPort()) + " path=" + uri.getPath() + " query=" + uri.getQuery() +
           " fragment=" + uri.getFragment() + " request=" + uri.getPathWithQuery();
}

// The same grammar written as regular expressions: an independent reading to compare with
// the hand-written scanner on short texts.
std::string describeByRegex(const std::string& text) {
    static const std::regex whole("([a-zA-Z][a-zA-Z0-9+.-]*):([^?#]*)(?:\\?([^#]*))?(?:#(.*))?");
    static const std::regex hierarchy("//([^/]*)(/.*)?");
    static const std::regex authority("(?:([^@:]*)(?::([^@]*))?@)?(\\[[^\\]]*\\]|[^\\[:]*)(?::(\\d*))?");
    if (text.empty())
        return "invalid";
    const bool hasScheme = text.find("://") != std::string::npos;
    const std::string copy = hasScheme ? text : "abc://" + text;
    std::smatch parts;
    if (!std::regex_match(copy, parts, whole))
        return "invalid";
    std::string scheme = hasScheme ? parts[1].str() : "";
    for (char& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string rest = parts[2].str();
    std::string user, password, host, path, rebuilt;
    long port = 0;
    std::smatch h;
    bool hasAuthority = false;
    if (std::regex_match(rest, h, hierarchy)) {
        const std::string a = h[1].str();
        std::smatch m;
        if (!std::regex_match(a, m, authority))
            return "invalid";
        if (m[4].length() > 0) {
            if (m[4].length() > 6 || std::stol(m[4].str()) > 65535)
                return "invalid";
            port = std::stol(m[4].str());
        }
        user = m[1].str();
        password = m[2].str();
        host = m[3].str();
        path = h[2].str();
        hasAuthority = true;
    } else {
        path = rest;
    }
    if (!user.empty() || !password.empty())
        rebuilt = user + (password.empty() ? "" : ":" + password) + "@";
    rebuilt += host + (port != 0 ? ":" + std::to_string(port) : "");
    const std::string query = parts[3].str();
    const std::string fragment = parts[4].str();
    const std::string hostName = !host.empty() && host[0] == '[' ? host.substr(1, host.size() - 2) : host;
    const bool secure = scheme == "https" || scheme == "wss";
    return "scheme=" + scheme + (secure ? " secure" : "") + " user=" + user + " password=" + password +
           " host=" + host + " hostName=" + hostName +
           (hasAuthority ? " authority=" + rebuilt : " no-authority") + " port=" + std::to_string(port) +
           " path=" + path + " query=" + query + " fragment=" + fragment + " request=" + path +
           (query.empty() ? "" : "?" + query) + (fragment.empty() ? "" : "#" + fragment);
}

} // namespace

TEST(ParsedUri, SplitsSchemesHostsPortsPathsAndQueries) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        // A secure URL with a path, a query and a fragment; no port is assumed.
        {"wss://game.example.com/chat?room=1#top",
         "scheme=wss secure user= password= host=game.example.com hostName=game.example.com "
         "authority=game.example.com port=0 path=/chat query=room=1 fragment=top request=/chat?room=1#top"},
        // The scheme is stored in lower case.
        {"HTTPS://h/",
         "scheme=https secure user= password= host=h hostName=h authority=h port=0 path=/ query= "
         "fragment= request=/"},
        // User information and a port are rebuilt into the authority; no path.
        {"ws://me:secret@h:8443", "scheme=ws user=me password=secret host=h hostName=h "
                                  "authority=me:secret@h:8443 port=8443 path= query= fragment= request="},
        // A password may hold colons; a user without one keeps the "@".
        {"ws://me:a:b@h", "scheme=ws user=me password=a:b host=h hostName=h authority=me:a:b@h port=0 path= "
                          "query= fragment= request="},
        {"ws://me@h/", "scheme=ws user=me password= host=h hostName=h authority=me@h port=0 path=/ query= "
                       "fragment= request=/"},
        // An IPv6 literal keeps its brackets in the host only.
        {"ws://[::1]:9000/x",
         "scheme=ws user= password= host=[::1] hostName=::1 authority=[::1]:9000 port=9000 "
         "path=/x query= fragment= request=/x"},
        // Without "://" the text is an authority and a path with no scheme.
        {"127.0.0.1:80/a?b", "scheme= user= password= host=127.0.0.1 hostName=127.0.0.1 "
                             "authority=127.0.0.1:80 port=80 path=/a query=b fragment= request=/a?b"},
        // A colon not followed by "//" leaves no authority, though "://" comes later.
        {"mailto:x://y?z", "scheme=mailto user= password= host= hostName= no-authority port=0 path=x://y "
                           "query=z fragment= request=x://y?z"},
        // A colon with no digits is port 0; empty query and fragment are not rebuilt.
        {"ws://h:/p?#", "scheme=ws user= password= host=h hostName=h authority=h port=0 path=/p query= "
                        "fragment= request=/p"},
        {"ws://h:65535", "scheme=ws user= password= host=h hostName=h authority=h:65535 port=65535 path= "
                         "query= fragment= request="},
        // Ports beyond 16 bits are refused, also when long enough to overflow an int.
        {"ws://h:65536/", "invalid"},
        {"ws://h:70000/", "invalid"},
        {"ws://h:99999999999999999999/", "invalid"},
        // Other invalid forms: empty, a scheme not starting with a letter, "://" first,
        // a port with letters, a bracket left open, a line break in the fragment.
        {"", "invalid"},
        {"1ws://h/", "invalid"},
        {"://h", "invalid"},
        {"ws://h:8o/", "invalid"},
        {"ws://[::1/", "invalid"},
        {"ws://h/#a\nb", "invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(describe(ParsedUri::parse(c.text)), c.expected);
        EXPECT_EQ(describeByRegex(c.text), c.expected);
    }
}

TEST(ParsedUri, AgreesWithTheRegularExpressionsOnRandomTexts) {
    // The characters the grammar cares about, so that most texts hit an edge.
    const std::string alphabet = "ab1:/@[]?#.\n ";
    std::mt19937 random(20240611);
    for (int i = 0; i < 20000; ++i) {
        std::string text = random() % 2 ? "ws://" : "";
        const int length = static_cast<int>(random() % 14);
        for (int j = 0; j < length; ++j)
            text += alphabet[random() % alphabet.size()];
        ASSERT_EQ(describe(ParsedUri::parse(text)), describeByRegex(text)) << "text: [" << text << "]";
    }
}

TEST(ParsedUri, LongTextsDoNotExhaustTheStack) {
    const std::string path(1 << 20, 'a');
    const ParsedUri uri = ParsedUri::parse("ws://h/" + path + "?" + path + "#" + path);
    EXPECT_TRUE(uri.isValid());
    EXPECT_EQ(uri.getPath().size(), path.size() + 1);
}
