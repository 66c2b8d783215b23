#pragma once

namespace sdk {

// A row model of a paged list page; each page maps its reply's entries to its own kind.
class PagedRecord {
public:
    virtual ~PagedRecord() = default;
};

} // namespace sdk
