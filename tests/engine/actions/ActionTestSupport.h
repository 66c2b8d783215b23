#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "actions/ActionInstant.h"
#include "actions/ActionInterval.h"
#include "actions/ActionManager.h"
#include "base/AutoreleasePool.h"
#include "base/RefPtr.h"

using Calls = std::vector<std::string>;

// Positions here are sums of exact binary fractions.
inline ::testing::AssertionResult isAt(const gx::Node* node, float x, float y) {
    const gx::Vec2& p = node->getPosition();
    if (p.x == x && p.y == y)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "at (" << p.x << ", " << p.y << "), expected (" << x << ", " << y << ")";
}

// Writes what composites do to their parts into a shared list: "a start", "a 0.5",
// "a stop". Progress is printed with up to 3 decimals.
class ProbeAction : public gx::ActionInterval {
public:
    static ProbeAction* create(const char* name, float duration, Calls* calls) {
        auto* probe = new ProbeAction();
        probe->initWithDuration(duration);
        probe->_name = name;
        probe->_calls = calls;
        probe->autorelease();
        return probe;
    }
    ProbeAction* clone() const override { return create(_name.c_str(), _duration, _calls); }
    ProbeAction* reverse() const override { return create((_name + "'").c_str(), _duration, _calls); }
    void startWithTarget(gx::Node* target) override {
        gx::ActionInterval::startWithTarget(target);
        record("start");
    }
    void stop() override {
        record("stop");
        gx::ActionInterval::stop();
    }
    void update(float t) override {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(t));
        record(text);
    }

private:
    void record(const std::string& what) { _calls->push_back(_name + " " + what); }

    std::string _name;
    Calls* _calls = nullptr;
};

// The instant counterpart: "i start", "i run", "i stop".
class ProbeInstant : public gx::ActionInstant {
public:
    static ProbeInstant* create(const char* name, Calls* calls) {
        auto* probe = new ProbeInstant();
        probe->_name = name;
        probe->_calls = calls;
        probe->autorelease();
        return probe;
    }
    ProbeInstant* clone() const override { return create(_name.c_str(), _calls); }
    void startWithTarget(gx::Node* target) override {
        gx::ActionInstant::startWithTarget(target);
        _calls->push_back(_name + " start");
    }
    void stop() override {
        _calls->push_back(_name + " stop");
        gx::ActionInstant::stop();
    }
    void update(float t) override {
        gx::ActionInstant::update(t);
        _calls->push_back(_name + " run");
    }

private:
    std::string _name;
    Calls* _calls = nullptr;
};

// Moves its target by a delta over its duration, from where the target was at start.
class MoveProbe : public gx::ActionInterval {
public:
    static MoveProbe* create(float duration, const gx::Vec2& delta) {
        auto* move = new MoveProbe();
        move->initWithDuration(duration);
        move->_delta = delta;
        move->autorelease();
        return move;
    }
    MoveProbe* clone() const override { return create(_duration, _delta); }
    MoveProbe* reverse() const override { return create(_duration, -_delta); }
    void startWithTarget(gx::Node* target) override {
        gx::ActionInterval::startWithTarget(target);
        _start = target->getPosition();
    }
    void update(float t) override {
        if (_target)
            _target->setPosition(_start + _delta * t);
    }

private:
    gx::Vec2 _delta;
    gx::Vec2 _start;
};

// A manager of the test's own, no Director, and a pool that the test drains at its end.
class ActionFixture : public ::testing::Test {
protected:
    // Entries hold nodes that hold the manager: emptied, or the two keep each other.
    void TearDown() override { manager->removeAllActions(); }

    gx::ReleasePool pool{"actions test"};
    gx::RefPtr<gx::ActionManager> manager = gx::RefPtr<gx::ActionManager>::adopt(new gx::ActionManager());
    Calls calls;

    // A node that uses the test's manager.
    gx::Node* makeNode() {
        gx::Node* node = gx::Node::create();
        node->setActionManager(manager.get());
        return node;
    }
    // Steps the manager once per delta time.
    void frames(std::initializer_list<float> dts) {
        for (float dt : dts)
            manager->update(dt);
    }
};
