#include "io/Properties.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unordered_map>

#include "base/Data.h"
#include "base/Log.h"
#include "io/FileUtils.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace gx {

namespace {

const size_t kBefore = size_t(-1); // a cursor before the first element
const size_t kMaxLine = 2047;
const size_t kMaxVariableName = 255;
// Blocks nest by recursion while reading and resolving; real files use a handful of levels.
const int kMaxNesting = 64;
// Blocks and properties that inheritance may copy in one file; real files copy dozens, and
// a chain of several hundred inheriting blocks some tens of thousands.
const size_t kMaxInheritedEntries = size_t(1) << 18;
// Blocks that the parent lookups of one file may look at (a few hundred thousand for such a
// chain).
const size_t kMaxLookedAtBlocks = size_t(1) << 21;
const char* const kWhiteSpace = " \t\n\v\f\r";

bool isWhiteSpace(char c) {
    return c != '\0' && std::strchr(kWhiteSpace, c) != nullptr;
}

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool hasVariableForm(const std::string& text) {
    return text.size() >= 4 && text[0] == '$' && text[1] == '{' && text.back() == '}';
}

// The name inside "${name}"; false when the text is not of that form or the name is longer
// than a variable name may be (such a name is refused rather than cut, so two long names
// never meet).
bool variableName(const std::string& text, std::string* name) {
    if (!hasVariableForm(text) || text.size() - 3 > kMaxVariableName)
        return false;
    *name = text.substr(2, text.size() - 3);
    return true;
}

} // namespace

// The text being read and the shared read position; only alive while the tree is built.
struct Properties::Reader {
    const char* data;
    size_t size;
    size_t position = 0;
    int nesting = 0;

    bool eof() const { return position >= size; }
    int peek() const { return eof() ? EOF : static_cast<unsigned char>(data[position]); }
    void skipWhiteSpace() {
        while (!eof() && isWhiteSpace(data[position]))
            ++position;
    }
    // Up to the next line feed (consumed, not kept), or kMaxLine characters.
    std::string readLine() {
        std::string line;
        while (!eof() && line.size() < kMaxLine) {
            const char c = data[position++];
            if (c == '\n')
                break;
            line += c;
        }
        line.resize(std::strlen(line.c_str())); // a zero byte ends the text of a line
        return line;
    }
};

// Resolves "child : parent" over a tree. Blocks replaced on the way are kept until the end,
// so that no block a running step still points at goes away under it. Each block is
// resolved once per scope it is looked up in, and the parent chains are walked without
// recursion, so long chains cost neither time nor stack.
class Properties::Resolver {
public:
    void resolveChildren(Properties* scope) {
        for (size_t i = 0; i < scope->_namespaces.size(); ++i)
            process(scope, scope->_namespaces[i]);
    }

private:
    using Key = std::pair<const Properties*, const Properties*>; // scope, block

    void process(Properties* scope, Properties* child) {
        // The chain of blocks still to resolve, nearest first; each takes its parent's
        // contents, so they are resolved from the far end back.
        std::vector<std::pair<Properties*, Properties*>> chain; // block, its parent
        for (Properties* node = child; node && _done.insert(Key(scope, node)).second;) {
            Properties* parent = nullptr;
            if (!node->_parentId.empty()) {
                parent = find(scope, node->_parentId);
                if (parent && leadsBackTo(scope, parent, node))
                    parent = nullptr;
            }
            chain.emplace_back(node, parent);
            node = parent;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            if (it->second)
                inherit(it->first, it->second);
            resolveChildren(it->first);
        }
    }

    // What getNamespace(id, false, true) finds, with every block looked at charged to the
    // lookup budget: a tree grown by copies makes each lookup long. Null once it is spent,
    // so nothing more inherits.
    Properties* find(const Properties* scope, const std::string& id) {
        for (Properties* space : scope->_namespaces) {
            if (_lookups == 0)
                return nullptr;
            if (--_lookups == 0)
                log("Properties: resolving inheritance looked at more than %zu blocks; the rest is not "
                    "inherited",
                    kMaxLookedAtBlocks);
            if (space->_id == id)
                return space;
            if (Properties* found = find(space, id))
                return found;
        }
        return nullptr;
    }

    // The blocks and properties in a subtree, counted no further than `limit`.
    static size_t sizeUpTo(const Properties* node, size_t limit) {
        size_t size = 1 + node->_properties.size();
        for (const Properties* space : node->_namespaces) {
            if (size > limit)
                break;
            size += sizeUpTo(space, limit - size);
        }
        return size;
    }

    void inherit(Properties* child, const Properties* parent) {
        // Copies of copies can grow a short file's tree without end (blocks that inherit
        // blocks holding blocks that inherit); past the budget nothing more is copied.
        const size_t cost = sizeUpTo(parent, _budget) + sizeUpTo(child, _budget);
        if (cost > _budget) {
            if (_budget != 0)
                log("Properties: inheritance would copy more than %zu entries; the rest is not inherited",
                    kMaxInheritedEntries);
            _budget = 0;
            return;
        }
        _budget -= cost;
        // Take the parent's contents before the child's blocks go: it may be one of them.
        std::vector<Property> properties = parent->_properties;
        std::vector<Properties*> namespaces;
        for (const Properties* space : parent->_namespaces)
            namespaces.push_back(space->deepCopy(CopyScope::Kept, space->_scope->enclosing));
        // The set-aside copy resolves its values through the child, whose own
        // variables stay, rather than skipping them.
        std::unique_ptr<Properties> overrides(child->deepCopy(CopyScope::Kept, child->_scope));
        for (Properties* space : child->_namespaces)
            _replaced.emplace_back(space);
        child->_namespaces = std::move(namespaces);
        child->_properties = std::move(properties);
        child->rewind();
        child->mergeWith(*overrides);
    }

    // Whether following parent ids from `from` comes back to `target`: such a parent is
    // ignored, so a cycle never recurses. A walk that reaches a block known to lie on no
    // cycle stops there: the target, upstream of it, cannot be on its chain either.
    bool leadsBackTo(const Properties* scope, const Properties* from, const Properties* target) {
        std::vector<const Properties*> seen;
        bool endsFree = false;
        for (const Properties* node = from; node;) {
            if (node == target)
                return true;
            if (_acyclic.count(Key(scope, node))) {
                endsFree = true;
                break;
            }
            if (std::find(seen.begin(), seen.end(), node) != seen.end())
                break; // a cycle that leaves the target out
            seen.push_back(node);
            if (node->_parentId.empty()) {
                endsFree = true;
                break;
            }
            node = find(scope, node->_parentId);
            endsFree = node == nullptr;
        }
        if (endsFree) {
            for (const Properties* node : seen)
                _acyclic.insert(Key(scope, node));
            _acyclic.insert(Key(scope, target));
        }
        return false;
    }

    std::vector<std::unique_ptr<Properties>> _replaced;
    size_t _budget = kMaxInheritedEntries;
    size_t _lookups = kMaxLookedAtBlocks;
    std::set<Key> _done;
    std::set<Key> _acyclic;
};

Properties::Properties()
    : _propertyCursor(kBefore), _namespaceCursor(kBefore), _scope(std::make_shared<Scope>()) {
    _properties.reserve(32);
}

Properties::Properties(Reader& reader, std::shared_ptr<Scope> enclosing) : Properties() {
    _scope->enclosing = std::move(enclosing);
    readProperties(reader);
}

Properties::Properties(Reader& reader, const std::string& name, const std::string& id,
                       const std::string& parentId, std::shared_ptr<Scope> enclosing, bool empty)
    : Properties() {
    _namespace = name;
    _id = id;
    _parentId = parentId;
    _scope->enclosing = std::move(enclosing);
    if (!empty)
        readProperties(reader);
}

Properties::~Properties() {
    deleteNamespaces();
}

void Properties::deleteNamespaces() {
    for (Properties* space : _namespaces)
        delete space;
    _namespaces.clear();
}

Properties* Properties::createNonRefCounted(const std::string& url) {
    if (url.empty())
        return nullptr;
    std::string path = url;
    std::vector<std::string> ids;
    const size_t hash = url.rfind('#');
    if (hash != std::string::npos) {
        path = url.substr(0, hash);
        const std::string spaces = url.substr(hash + 1);
        size_t start = 0;
        for (;;) {
            const size_t slash = spaces.find('/', start);
            ids.push_back(
                spaces.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
            if (slash == std::string::npos)
                break;
            start = slash + 1;
        }
    }

    Properties* root;
    {
        const Data data = FileUtils::getInstance()->getDataFromFile(path);
        Reader reader{reinterpret_cast<const char*>(data.getBytes()),
                      size_t(data.isNull() ? 0 : data.getSize())};
        root = new Properties(reader, nullptr);
    }
    Resolver().resolveChildren(root);

    Properties* selected = root;
    for (const std::string& id : ids) {
        Properties* found = nullptr;
        for (Properties* space : selected->_namespaces) {
            if (space->_id == id) {
                found = space;
                break;
            }
        }
        if (!found) {
            delete root;
            return nullptr;
        }
        selected = found;
    }
    if (selected == root)
        return root;
    // The namespace stands alone: no enclosing block, no variables from outside it.
    Properties* result = selected->deepCopy(CopyScope::Detached, nullptr);
    delete root;
    return result;
}

void Properties::readProperties(Reader& reader) {
    bool inComment = false;
    for (;;) {
        reader.skipWhiteSpace();
        if (reader.eof())
            return;
        const std::string line = reader.readLine();

        if (inComment) {
            const std::string trimmed = trim(line);
            if (startsWith(line, "*/") ||
                (trimmed.size() >= 2 && trimmed.compare(trimmed.size() - 2, 2, "*/") == 0))
                inComment = false;
            continue;
        }
        if (startsWith(line, "/*")) {
            inComment = true;
            continue;
        }
        if (startsWith(line, "//"))
            continue;

        if (line.find('=') != std::string::npos) {
            // name = value; leading '=' are passed over, further ones belong to the value.
            const size_t start = line.find_first_not_of('=');
            const size_t equals = start == std::string::npos ? start : line.find('=', start);
            if (equals == std::string::npos || equals + 1 >= line.size())
                return; // a malformed line ends this block
            const std::string name = trim(line.substr(start, equals - start));
            const std::string value = trim(line.substr(equals + 1));
            std::string variable;
            if (!hasVariableForm(name))
                _properties.push_back({name, value});
            else if (variableName(name, &variable))
                setVariable(variable.c_str(), value.c_str());
            continue;
        }

        // A block header, a block end or a bare "name value" property.
        const bool opens = line.find('{') != std::string::npos;
        const bool inherits = line.find(':') != std::string::npos;
        const size_t firstClose = line.find('}');
        const bool closesOnSameLine =
            firstClose != std::string::npos && firstClose == line.find_last_not_of(kWhiteSpace);
        std::vector<char> buffer(line.begin(), line.end());
        buffer.push_back('\0');
        char* save = nullptr;
        const char* first = strtok_r(buffer.data(), " \t\n{", &save);
        if (!first)
            return;
        const std::string name = trim(first);
        if (name[0] == '}')
            return;
        const char* second = strtok_r(nullptr, ":{", &save);
        const std::string id = second ? trim(second) : std::string();
        std::string parentId;
        if (inherits) {
            const char* third = strtok_r(nullptr, "{", &save);
            parentId = third ? trim(third) : std::string();
        }

        bool empty = closesOnSameLine;
        if (!opens) {
            reader.skipWhiteSpace();
            if (reader.peek() != '{') {
                _properties.push_back({name, id});
                continue;
            }
            ++reader.position;
            empty = false;
        }
        if (reader.nesting >= kMaxNesting) {
            log("Properties: blocks nested deeper than %d levels; the rest of the file is ignored",
                kMaxNesting);
            reader.position = reader.size;
            return;
        }
        // "name {}" on one line is an empty block; the next line is this block's again.
        ++reader.nesting;
        _namespaces.push_back(new Properties(reader, name, id, parentId, _scope, empty));
        --reader.nesting;
    }
}

const char* Properties::getNextProperty() {
    const size_t next = _propertyCursor == kBefore ? 0 : _propertyCursor + 1;
    if (next >= _properties.size()) {
        _propertyCursor = kBefore;
        return nullptr;
    }
    _propertyCursor = next;
    return _properties[next].name.c_str();
}

Properties* Properties::getNextNamespace() {
    const size_t next = _namespaceCursor == kBefore ? 0 : _namespaceCursor + 1;
    if (next >= _namespaces.size()) {
        _namespaceCursor = kBefore;
        return nullptr;
    }
    _namespaceCursor = next;
    return _namespaces[next];
}

void Properties::rewind() {
    _propertyCursor = kBefore;
    _namespaceCursor = kBefore;
}

Properties* Properties::getNamespace(const char* id, bool searchNames, bool recurse) const {
    if (!id)
        return nullptr;
    for (Properties* space : _namespaces) {
        if ((searchNames ? space->_namespace : space->_id) == id)
            return space;
        if (recurse) {
            if (Properties* found = space->getNamespace(id, searchNames, true))
                return found;
        }
    }
    return nullptr;
}

bool Properties::exists(const char* name) const {
    if (!name)
        return false;
    for (const Property& property : _properties)
        if (property.name == name)
            return true;
    return false;
}

const Properties::Property* Properties::currentProperty() const {
    return _propertyCursor < _properties.size() ? &_properties[_propertyCursor] : nullptr;
}

const char* Properties::resolve(const std::string& value, const char* defaultValue) const {
    if (!hasVariableForm(value))
        return value.c_str();
    std::string variable;
    return variableName(value, &variable) ? getVariable(variable.c_str(), defaultValue) : defaultValue;
}

const char* Properties::getString(const char* name, const char* defaultValue) const {
    const Property* found = nullptr;
    if (name) {
        if (hasVariableForm(name))
            return resolve(name, defaultValue);
        for (const Property& property : _properties) {
            if (property.name == name) {
                found = &property;
                break;
            }
        }
    } else {
        found = currentProperty();
    }
    return found ? resolve(found->value, defaultValue) : defaultValue;
}

bool Properties::setString(const char* name, const char* value) {
    const char* text = value ? value : "";
    if (!name) {
        if (_propertyCursor >= _properties.size())
            return false;
        _properties[_propertyCursor].value = text;
        return true;
    }
    for (Property& property : _properties) {
        if (property.name == name) {
            property.value = text;
            return true;
        }
    }
    // Appended at the end, so an iteration in progress meets it last.
    _properties.push_back({name, text});
    return true;
}

Properties::Type Properties::getType(const char* name) const {
    const char* value = getString(name);
    if (!value)
        return NONE;
    const size_t commas = size_t(std::count(value, value + std::strlen(value), ','));
    switch (commas) {
    case 0: {
        const char* p = value + (value[0] == '-' ? 1 : 0);
        if (*p < '0' || *p > '9')
            return STRING;
        int dots = 0;
        for (++p; *p; ++p) {
            if (*p == '.' && ++dots <= 1)
                continue;
            if (*p < '0' || *p > '9')
                return STRING;
        }
        return NUMBER;
    }
    case 1:
        return VEC2;
    case 2:
        return VEC3;
    case 3:
        return VEC4;
    case 15:
        return MAT4;
    default:
        return STRING;
    }
}

bool Properties::getBool(const char* name, bool defaultValue) const {
    const char* value = getString(name);
    return value ? std::strcmp(value, "true") == 0 : defaultValue;
}

int Properties::getInt(const char* name) const {
    const long value = getLong(name);
    return int(std::max<long>(INT_MIN, std::min<long>(INT_MAX, value)));
}

long Properties::getLong(const char* name) const {
    const char* value = getString(name);
    if (!value)
        return 0;
    // strtol clamps where an out-of-range "%d"/"%ld" conversion would be undefined.
    return std::strtol(value, nullptr, 10);
}

float Properties::getFloat(const char* name) const {
    const char* value = getString(name);
    float result = 0.0f;
    if (!value || std::sscanf(value, "%f", &result) != 1)
        return 0.0f;
    return result;
}

bool Properties::getMat4(const char* name, Mat4* out) const {
    if (!out)
        return false;
    const char* value = getString(name);
    float m[16];
    if (value && std::sscanf(value, "%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f,%f", &m[0], &m[1], &m[2],
                             &m[3], &m[4], &m[5], &m[6], &m[7], &m[8], &m[9], &m[10], &m[11], &m[12], &m[13],
                             &m[14], &m[15]) == 16) {
        std::memcpy(out->m, m, sizeof m);
        return true;
    }
    *out = Mat4();
    return false;
}

bool Properties::getVec2(const char* name, Vec2* out) const {
    return parseVec2(getString(name), out);
}

bool Properties::getVec3(const char* name, Vec3* out) const {
    return parseVec3(getString(name), out);
}

bool Properties::getVec4(const char* name, Vec4* out) const {
    return parseVec4(getString(name), out);
}

bool Properties::getQuaternionFromAxisAngle(const char* name, Quaternion* out) const {
    return parseAxisAngle(getString(name), out);
}

bool Properties::getColor(const char* name, Vec3* out) const {
    return parseColor(getString(name), out);
}

bool Properties::getColor(const char* name, Vec4* out) const {
    return parseColor(getString(name), out);
}

const char* Properties::getVariable(const char* name, const char* defaultValue) const {
    if (!name)
        return defaultValue;
    for (const Scope* scope = _scope.get(); scope; scope = scope->enclosing.get()) {
        if (!scope->variables)
            continue;
        for (const Property& variable : *scope->variables)
            if (variable.name == name)
                return variable.value.c_str();
    }
    return defaultValue;
}

void Properties::setVariable(const char* name, const char* value) {
    if (!name)
        return;
    const char* text = value ? value : "";
    // The outermost definition is the one that changes.
    Property* outermost = nullptr;
    for (Scope* scope = _scope.get(); scope; scope = scope->enclosing.get()) {
        if (!scope->variables)
            continue;
        for (Property& variable : *scope->variables)
            if (variable.name == name)
                outermost = &variable;
    }
    if (outermost) {
        outermost->value = text;
        return;
    }
    if (!_scope->variables)
        _scope->variables.reset(new std::vector<Property>());
    _scope->variables->push_back({name, text});
}

Properties* Properties::deepCopy(CopyScope mode, std::shared_ptr<Scope> enclosing) const {
    Properties* copy = new Properties();
    copy->_namespace = _namespace;
    copy->_id = _id;
    copy->_parentId = _parentId;
    copy->_properties = _properties;
    copy->_scope->enclosing = std::move(enclosing);
    for (const Properties* space : _namespaces)
        copy->_namespaces.push_back(
            space->deepCopy(mode, mode == CopyScope::Kept ? space->_scope->enclosing : copy->_scope));
    return copy;
}

void Properties::mergeWith(const Properties& overrides) {
    // Variables in the overriding values are resolved now, where they were written. Each
    // name overrides its first occurrence, as setString does; the index keeps a block
    // that inherits a long list linear.
    std::unordered_map<std::string, size_t> first;
    for (size_t i = 0; i < _properties.size(); ++i)
        first.emplace(_properties[i].name, i);
    for (const Property& property : overrides._properties) {
        const char* resolved = overrides.resolve(property.value, nullptr);
        std::string value = resolved ? resolved : "";
        const auto found = first.find(property.name);
        if (found != first.end()) {
            _properties[found->second].value = std::move(value);
        } else {
            first.emplace(property.name, _properties.size());
            _properties.push_back({property.name, std::move(value)});
        }
    }
    for (const Properties* source : overrides._namespaces) {
        bool merged = false;
        for (Properties* target : _namespaces) {
            if (target->_namespace == source->_namespace && target->_id == source->_id) {
                target->mergeWith(*source);
                merged = true;
            }
        }
        if (!merged)
            _namespaces.push_back(source->deepCopy(CopyScope::Kept, source->_scope->enclosing));
    }
}

bool Properties::parseVec2(const char* str, Vec2* out) {
    float x, y;
    if (str && std::sscanf(str, "%f,%f", &x, &y) == 2) {
        if (out)
            *out = Vec2(x, y);
        return true;
    }
    if (out)
        *out = Vec2(0.0f, 0.0f);
    return false;
}

bool Properties::parseVec3(const char* str, Vec3* out) {
    float x, y, z;
    if (str && std::sscanf(str, "%f,%f,%f", &x, &y, &z) == 3) {
        if (out)
            *out = Vec3(x, y, z);
        return true;
    }
    if (out)
        *out = Vec3(0.0f, 0.0f, 0.0f);
    return false;
}

bool Properties::parseVec4(const char* str, Vec4* out) {
    float x, y, z, w;
    if (str && std::sscanf(str, "%f,%f,%f,%f", &x, &y, &z, &w) == 4) {
        if (out)
            *out = Vec4(x, y, z, w);
        return true;
    }
    if (out)
        *out = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    return false;
}

bool Properties::parseAxisAngle(const char* str, Quaternion* out) {
    float x, y, z, degrees;
    if (str && std::sscanf(str, "%f,%f,%f,%f", &x, &y, &z, &degrees) == 4) {
        if (out)
            *out = Quaternion(Vec3(x, y, z), degrees * 0.017453292f);
        return true;
    }
    if (out)
        *out = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
    return false;
}

bool Properties::parseColor(const char* str, Vec3* out) {
    unsigned int color;
    if (str && std::strlen(str) == 7 && str[0] == '#' && std::sscanf(str + 1, "%x", &color) == 1) {
        if (out)
            *out = Vec3::fromColor(color);
        return true;
    }
    if (out)
        *out = Vec3(0.0f, 0.0f, 0.0f);
    return false;
}

bool Properties::parseColor(const char* str, Vec4* out) {
    unsigned int color;
    if (str && std::strlen(str) == 9 && str[0] == '#' && std::sscanf(str + 1, "%x", &color) == 1) {
        if (out)
            *out = Vec4::fromColor(color);
        return true;
    }
    if (out)
        *out = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    return false;
}

} // namespace gx
