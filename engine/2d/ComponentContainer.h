#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace gx {

class Component;
class Node;

// A node's components by name, each held retained. Created by the node on its first
// addComponent and driven from the node's update, enter and exit.
class ComponentContainer {
public:
    explicit ComponentContainer(Node* owner);
    // Frees the map without releasing the components: the owner empties it first.
    ~ComponentContainer();

    Component* get(const std::string& name) const;
    // False, changing nothing, when the name is taken.
    bool add(Component* component);
    // False when the name is absent.
    bool remove(const std::string& name);
    // Removes whatever component is stored under this one's name.
    bool remove(Component* component);
    // When not empty: detaches and releases every component, then unschedules the
    // owner's update. An empty container leaves the update scheduled.
    void removeAll();

    // update on every component, with the owner kept alive for the whole walk.
    void visit(float delta);
    void onEnter();
    void onExit();

    bool isEmpty() const { return _componentMap.empty(); }
    Node* getOwner() const { return _owner; }

private:
    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    // The components at the moment of the call, each retained, so a hook may add or
    // remove components while the walk goes on.
    std::vector<Component*> retainedSnapshot() const;
    static void releaseAll(const std::vector<Component*>& components);
    bool holds(const Component* component) const;

    std::unordered_map<std::string, Component*> _componentMap;
    Node* _owner;
};

} // namespace gx
