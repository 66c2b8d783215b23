#pragma once

#include <map>
#include <string>

// Debug entries of two kinds, each an int key with a description, and a dump that alternates
// between marking the current entries of a kind and listing those added since the mark.
// One per process; main thread only.
class DebugObjectRegistry {
public:
    static DebugObjectRegistry& getInstance();

    void add(int kind, int key, const std::string& description);
    // Appends the dump of the kind to out.
    void dump(int kind, std::string& out);

private:
    using Entries = std::map<int, std::string>;
    Entries* entriesOf(int kind);

    Entries _kind1;
    Entries _kind2;
    int _dumpedKind = 0;
    Entries _snapshot;
};
