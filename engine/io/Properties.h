#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gx {

class Mat4;
struct Quaternion;
struct Vec2;
struct Vec3;
struct Vec4;

// A properties file read into a tree of namespaces (blocks) holding name/value pairs.
// Blocks can inherit from others ("name id : parentId {"), and values can be variables
// ("${name}") looked up when read. Values stay text; the getters parse on demand.
// Not reference counted: the caller of createNonRefCounted deletes the result.
class Properties {
public:
    enum Type { NONE = 0, STRING = 1, NUMBER = 2, VEC2 = 3, VEC3 = 4, VEC4 = 5, MAT4 = 6 };

    // "file", or "file#id/id/..." for one namespace of it; null when the url is empty or
    // a namespace is not found.
    static Properties* createNonRefCounted(const std::string& url);

    ~Properties();
    Properties(const Properties&) = delete;
    Properties& operator=(const Properties&) = delete;

    // Iteration: each returns the next element, null after the last, then starts over.
    const char* getNextProperty();
    Properties* getNextNamespace();
    void rewind();

    // The first child whose id (or namespace, with searchNames) is `id`; with recurse each
    // child's subtree is searched right after the child.
    Properties* getNamespace(const char* id, bool searchNames = false, bool recurse = true) const;
    const char* getNamespace() const { return _namespace.c_str(); }
    const char* getId() const { return _id.c_str(); }

    bool exists(const char* name) const;
    // A null name means the property under the iteration cursor.
    Type getType(const char* name = nullptr) const;
    const char* getString(const char* name = nullptr, const char* defaultValue = nullptr) const;
    bool setString(const char* name, const char* value);
    bool getBool(const char* name = nullptr, bool defaultValue = false) const;
    int getInt(const char* name = nullptr) const;
    long getLong(const char* name = nullptr) const;
    float getFloat(const char* name = nullptr) const;
    // Identity and false when missing or short of 16 numbers.
    bool getMat4(const char* name, Mat4* out) const;
    bool getVec2(const char* name, Vec2* out) const;
    bool getVec3(const char* name, Vec3* out) const;
    bool getVec4(const char* name, Vec4* out) const;
    bool getQuaternionFromAxisAngle(const char* name, Quaternion* out) const;
    bool getColor(const char* name, Vec3* out) const;
    bool getColor(const char* name, Vec4* out) const;

    // Searched here, then in each enclosing block.
    const char* getVariable(const char* name, const char* defaultValue = nullptr) const;
    void setVariable(const char* name, const char* value);

    // Each writes `out` (when given) on success and zeroes it (identity for the
    // quaternion) on failure.
    static bool parseVec2(const char* str, Vec2* out);
    static bool parseVec3(const char* str, Vec3* out);
    static bool parseVec4(const char* str, Vec4* out);
    // "x,y,z,degrees".
    static bool parseAxisAngle(const char* str, Quaternion* out);
    // "#RRGGBB" and "#RRGGBBAA".
    static bool parseColor(const char* str, Vec3* out);
    static bool parseColor(const char* str, Vec4* out);

private:
    struct Reader;
    struct Property {
        std::string name;
        std::string value;
    };
    // Variables of a block and the scope of its enclosing block. A copied block keeps the
    // scope its original was in, so lookups continue there; shared, so that scope outlives
    // blocks that inheritance replaces.
    struct Scope {
        std::unique_ptr<std::vector<Property>> variables;
        std::shared_ptr<Scope> enclosing;
    };
    class Resolver;

    Properties();
    Properties(Reader& reader, std::shared_ptr<Scope> enclosing);
    Properties(Reader& reader, const std::string& name, const std::string& id, const std::string& parentId,
               std::shared_ptr<Scope> enclosing, bool empty);

    void readProperties(Reader& reader);
    const Property* currentProperty() const;
    const char* resolve(const std::string& value, const char* defaultValue) const;
    void deleteNamespaces();
    // A copy of the subtree without variables, enclosed by `enclosing`. Kept: each copied
    // block below keeps the enclosing scope of its original; detached: each is enclosed by
    // its copied parent.
    enum class CopyScope { Kept, Detached };
    Properties* deepCopy(CopyScope mode, std::shared_ptr<Scope> enclosing) const;
    void mergeWith(const Properties& overrides);

    std::string _namespace;
    std::string _id;
    std::string _parentId;
    std::vector<Property> _properties;
    size_t _propertyCursor;
    std::vector<Properties*> _namespaces;
    size_t _namespaceCursor;
    std::shared_ptr<Scope> _scope;
};

} // namespace gx
