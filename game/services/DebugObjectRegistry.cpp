/*
 * Keeps debug descriptions by kind and key and reports what was added between two dumps. The first
 * dump of a kind copies its entries as the mark; the next one appends the descriptions of keys
 * missing from that copy and drops it.
 */
#include "game/services/DebugObjectRegistry.h"

DebugObjectRegistry& DebugObjectRegistry::getInstance() {
    static DebugObjectRegistry registry;
    return registry;
}

DebugObjectRegistry::Entries* DebugObjectRegistry::entriesOf(int kind) {
    return kind == 1 ? &_kind1 : kind == 2 ? &_kind2 : nullptr;
}

void DebugObjectRegistry::add(int kind, int key, const std::string& description) {
    if (Entries* entries = entriesOf(kind))
        (*entries)[key] = description;
}

void DebugObjectRegistry::dump(int kind, std::string& out) {
    // One mark serves both kinds, so dumping the other kind discards it.
    if (kind != _dumpedKind) {
        _snapshot.clear();
        _dumpedKind = kind;
    }
    out += "<br/> begin ... <br/>";
    const Entries* entries = entriesOf(kind);
    if (entries == nullptr) {
        out += "<br/> Oh no <br/>";
        return;
    }
    // An empty snapshot stands for no mark. With keys 1 and 2 marked and 3 added since, the next
    // dump lists 3 alone; a changed description under key 1 is not noticed.
    if (_snapshot.empty()) {
        _snapshot = *entries;
        return;
    }
    out += "<br/>";
    for (const auto& entry : *entries)
        if (_snapshot.find(entry.first) == _snapshot.end())
            out += entry.second;
    _snapshot.clear();
}
