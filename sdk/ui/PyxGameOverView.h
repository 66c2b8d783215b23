#pragma once

#include "host/ui/View.h"

namespace sdk {

// The play-time limit notice: a dimmed cover with a white 300 x 300 card centred on it. It
// has no button and keeps every finger that lands on it, so nothing reaches the game.
class PyxGameOverView : public host::View {
public:
    explicit PyxGameOverView(host::Rect frame);

    void touchesBegan(const std::vector<host::Touch>& touches) override;
    void touchesMoved(const std::vector<host::Touch>& touches) override;
    void touchesEnded(const std::vector<host::Touch>& touches) override;
    void touchesCancelled(const std::vector<host::Touch>& touches) override;
    const char* className() const override { return "PyxGameOverView"; }

    static constexpr const char* kTitle = "防沉迷提示";
    static constexpr const char* kMessage =
        "根据国家规定，未成年玩家每日在线时间受限。您今天的游戏时间已经到达上限。";

private:
    void _initUI();
};

} // namespace sdk
