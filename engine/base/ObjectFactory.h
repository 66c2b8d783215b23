#pragma once

#include <functional>
#include <string>
#include <unordered_map>

namespace gx {

class Ref;

// The process-wide registry of class names and their creators, filled by the UI widget
// classes before the program's entry point runs.
class ObjectFactory {
public:
    typedef Ref* (*Instance)(void);
    typedef std::function<Ref*(void)> InstanceFunc;

    // One registration. Building one registers a copy with the factory.
    struct TInfo {
        TInfo();
        TInfo(const std::string& type, Instance ins = nullptr);
        TInfo(const std::string& type, InstanceFunc ins);
        TInfo(const TInfo& t);
        ~TInfo();
        TInfo& operator=(const TInfo& t);

        std::string _class;
        Instance _fun = nullptr;
        InstanceFunc _func;
    };

    // Made on first use, never destroyed.
    static ObjectFactory* getInstance();

    virtual ~ObjectFactory();

    // The first registration of a name stays; later ones are ignored.
    void registerType(const TInfo& t);
    // The registration under the name, or null.
    const TInfo* getTypeInfo(const std::string& type) const;

private:
    ObjectFactory() = default;

    std::unordered_map<std::string, TInfo> _typeMap;
};

} // namespace gx
