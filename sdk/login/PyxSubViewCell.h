#pragma once

#include <string>

#include "host/ui/TableViewCell.h"

namespace host {
class Label;
}

namespace sdk {

// A row of the sub-account chooser: the sub-account's name and the marker of the one used
// last.
class PyxSubViewCell : public host::TableViewCell {
public:
    explicit PyxSubViewCell(std::string reuseIdentifier = {});

    // Builds the nib's views and outlets.
    void buildNib();

    host::Label* nameL() const { return _nameL; }
    host::Label* lastL() const { return _lastL; }
    const char* className() const override { return "PyxSubViewCell"; }

    static constexpr const char* kLastUsed = "上次登录";

private:
    host::Label* _nameL = nullptr;
    host::Label* _lastL = nullptr;
};

} // namespace sdk
