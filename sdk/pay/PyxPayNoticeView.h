#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "host/ui/View.h"

namespace host {
class Label;
}

namespace sdk {

// The pay result panel: one status line and two ways out, back to the game or on to the
// box. It decides nothing: each button hands over the result the panel holds at the tap.
class PyxPayNoticeView : public host::View {
public:
    // An error of the payment; absent means it succeeded.
    struct Error {
        std::string domain;
        int code = 0;
        // The provider's explanation under "ErrorInfo", when it gave one.
        std::map<std::string, std::string> userInfo;
    };
    using Block = std::function<void(const std::optional<Error>& payError,
                                     const std::optional<std::string>& payStatus)>;

    explicit PyxPayNoticeView(host::Rect frame);

    // Builds the nib's views and outlets.
    void buildNib();
    void awakeFromNib();

    // Back to the game: leaves the screen, then calls goToGameBlock; nothing without it.
    void doCancel();
    // On to the box: calls goToApplyBlock and stays; nothing without it.
    void doGo();

    host::Label* statusL() const { return _statusL; }
    std::optional<Error> payError;
    std::optional<std::string> payStatus;
    Block goToGameBlock;
    Block goToApplyBlock;

    const char* className() const override { return "PyxPayNoticeView"; }

private:
    host::Label* _statusL = nullptr;
};

} // namespace sdk
