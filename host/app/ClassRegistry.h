#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace host {

// Base of every class that can be made by name.
class Object {
public:
    virtual ~Object() = default;
};

// Classes by name: a factory registered under a class name makes a new
// object on request; an unknown name makes nothing.
class ClassRegistry {
public:
    using Factory = std::function<std::unique_ptr<Object>()>;

    static ClassRegistry& shared();

    // False when the name is empty, already taken or the factory is empty.
    bool add(const std::string& name, Factory factory);
    bool remove(const std::string& name);
    bool has(const std::string& name) const;
    // Null when no class of that name is registered.
    std::unique_ptr<Object> create(const std::string& name) const;

    template <class T> std::unique_ptr<T> createAs(const std::string& name) const {
        std::unique_ptr<Object> object = create(name);
        if (T* typed = dynamic_cast<T*>(object.get())) {
            object.release();
            return std::unique_ptr<T>(typed);
        }
        return nullptr;
    }

private:
    mutable std::mutex _mutex;
    std::map<std::string, Factory> _factories;
};

// Registers a class at static initialisation: keep the object file referenced,
// since the linker drops unreferenced members of a static library.
struct ClassRegistration {
    ClassRegistration(const std::string& name, ClassRegistry::Factory factory) {
        ClassRegistry::shared().add(name, std::move(factory));
    }
};

} // namespace host
