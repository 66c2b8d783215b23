#pragma once

// The welfare tab of the user centre against the fake account server: what the server's
// welfare paths answer the player, opening the tab and showing its segments.

#include "sdk/usercenter/UserCentreFixture.h"

#include "sdk/usercenter/PyxSuWelfareVC.h"
#include "sdk/usercenter/PyxWelfareVC.h"

#include "host/ui/Button.h"
#include "host/ui/ScrollView.h"

class WelfareTabFixture : public UserCentreFixture {
protected:
    // Sets what the welfare paths answer (see the server's /control/welfare).
    void welfare(sdk::JsonValue fields) {
        fields.set("name", kPlayer);
        ASSERT_TRUE(server.control("welfare", fields));
    }

    sdk::PyxSuWelfareVC* container() const { return tabRoot<sdk::PyxSuWelfareVC>(1); }

    template <class Page> Page* page(std::size_t index) const {
        sdk::PyxSuWelfareVC* tab = container();
        if (!tab || index >= tab->children().size())
            return nullptr;
        return dynamic_cast<Page*>(tab->children()[index].get());
    }

    // Logs in, opens the centre on the welfare tab and waits for the welfare page's data.
    sdk::PyxSuWelfareVC* openWelfare() {
        loggedIn();
        if (!openCentre())
            return nullptr;
        const std::size_t before = server.log().size();
        centre()->setSelectedIndex(1);
        driver->advance(0.5);
        settle(sdk::PyxWelfareVC::kPath, before);
        driver->advance(0.5);
        layOut();
        return container();
    }

    // Taps segment `index`; waits for `path` when the page's first request is expected.
    void showSegment(std::size_t index, const char* path = nullptr) {
        sdk::PyxSuWelfareVC* tab = container();
        ASSERT_NE(tab, nullptr);
        const std::size_t before = server.log().size();
        layOut();
        driver->tap(*tab->segmentButtons().at(index));
        driver->advance(0.5);
        if (path)
            settle(path, before);
        driver->advance(0.5);
        layOut();
    }

    // Lays out what the next frame would show (taps and cell look-ups need the frames).
    void layOut() { driver->render(); }

    // A frame as four numbers, for comparisons that print.
    static std::vector<double> box(host::Rect r) { return {r.x, r.y, r.width, r.height}; }

    static sdk::JsonValue rows(const std::vector<sdk::JsonValue::Object>& entries) {
        sdk::JsonValue list{sdk::JsonValue::Array()};
        for (const auto& entry : entries)
            list.append(sdk::JsonValue(entry));
        return list;
    }
};
