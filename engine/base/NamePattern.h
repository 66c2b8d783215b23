#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace gx {

// A regular expression over a node's name, matched whole (the syntax of the name searches:
// ECMAScript-style classes, groups, repeats and alternatives, bytes as characters). A pattern
// the linear-time engine takes is matched in time linear in the name, without recursion; the
// rest (backreferences, lookarounds) by a backtracking match bounded in steps, so no pattern
// overflows the stack or runs without end.
class NamePattern {
public:
    // The steps a backtracking match may take before it gives up.
    static constexpr uint32_t kStepBound = 1000000;

    enum class Match { No, Yes, PastBound };

    explicit NamePattern(const std::string& pattern);
    ~NamePattern();
    NamePattern(NamePattern&&) noexcept;
    NamePattern& operator=(NamePattern&&) noexcept;

    // False when neither engine takes the pattern; `error` then says why.
    bool isValid() const;
    const std::string& error() const { return _error; }
    // Whether the backtracking match serves it (for tests and the benchmark).
    bool isBounded() const;

    Match matchWhole(const std::string& name) const;

private:
    struct Linear;
    struct Bounded;
    std::unique_ptr<Linear> _linear;
    std::unique_ptr<Bounded> _bounded;
    std::string _error;
};

} // namespace gx
