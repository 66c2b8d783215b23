#pragma once

#include <string>

#include "2d/Component.h"
#include "base/BindingAnnotations.h"

namespace gx {

// A node component whose behaviour is a script file. The file, run once, returns a table
// whose "update", "onEnter" and "onExit" functions the component calls. The table is
// kept in the script registry under this component's key for as long as it lives.
class ComponentLua : public Component {
public:
    // Autoreleased. A name whose file is missing is tried with the other extension
    // (".lua" and ".luac" swap).
    static ComponentLua* create(const std::string& scriptFileName);

    explicit ComponentLua(const std::string& scriptFileName);
    ~ComponentLua() override;

    void update(float delta) override;
    GX_SCRIPT_REFUSED("the owner's own wiring; a component enters and exits with its node: use "
                      "node:addComponent(component)")
    void onEnter() override;
    GX_SCRIPT_REFUSED("the owner's own wiring; a component enters and exits with its node: use "
                      "node:addComponent(component)")
    void onExit() override;

    const std::string& getScriptFile() const { return _scriptFile; }
    // False when the file was missing, did not run or returned no table: the component
    // then does nothing.
    bool isLoaded() const { return _loaded; }

private:
    bool loadAndExecuteScript();
    void storeTable();
    // Pushes the table's function of that name; false, pushing nothing, when there is none.
    bool pushHandler(const char* name);
    void callHandler(const char* name, const float* delta);

    std::string _scriptFile;
    bool _loaded = false;
    std::string _registryKey;
};

} // namespace gx
