/*
 * Compiles a pattern with RE2 first and falls back to PCRE2 when RE2 rejects it. The constructor
 * sets one of the two engines, or neither and an error text, and matchWhole picks the engine by
 * which pointer is set. A moved-from pattern has neither, so it matches nothing.
 */
#include "base/NamePattern.h"

// Must precede pcre2.h, which maps its generic names to the 8-bit functions by this value.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <re2/re2.h>

#include <utility>

namespace gx {

struct NamePattern::Linear {
    explicit Linear(const std::string& pattern) : expression(pattern, options()) {}

    static RE2::Options options() {
        RE2::Options options;
        // Bytes, as the names are matched byte by byte; errors are the caller's to report.
        options.set_encoding(RE2::Options::EncodingLatin1);
        options.set_log_errors(false);
        return options;
    }

    RE2 expression;
};

struct NamePattern::Bounded {
    // The PCRE2 free functions accept null, so a half-built object is released correctly when the
    // constructor returns early.
    ~Bounded() {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }

    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    pcre2_match_data* data = nullptr;
};

NamePattern::NamePattern(const std::string& pattern) {
    auto linear = std::make_unique<Linear>(pattern);
    if (linear->expression.ok()) {
        _linear = std::move(linear);
        return;
    }
    int code = 0;
    PCRE2_SIZE offset = 0;
    auto bounded = std::make_unique<Bounded>();
    // Both anchors make the matcher backtrack until the match spans the whole name: on the name
    // ab, (?=a)(a|ab) first tries a, fails at the end anchor, then matches with ab.
    bounded->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                  PCRE2_ANCHORED | PCRE2_ENDANCHORED, &code, &offset, nullptr);
    if (bounded->code == nullptr) {
        PCRE2_UCHAR text[256];
        pcre2_get_error_message(code, text, sizeof(text));
        _error = std::string(reinterpret_cast<const char*>(text)) + " at offset " + std::to_string(offset);
        return;
    }
    bounded->context = pcre2_match_context_create(nullptr);
    bounded->data = pcre2_match_data_create_from_pattern(bounded->code, nullptr);
    if (bounded->context == nullptr || bounded->data == nullptr) {
        _error = "out of memory";
        return;
    }
    pcre2_set_match_limit(bounded->context, kStepBound);
    pcre2_set_depth_limit(bounded->context, kStepBound);
    // The backtracking frames live on the heap, never the stack; 16 MiB of them at most.
    pcre2_set_heap_limit(bounded->context, 16 * 1024);
    _bounded = std::move(bounded);
}

NamePattern::~NamePattern() = default;
NamePattern::NamePattern(NamePattern&&) noexcept = default;
NamePattern& NamePattern::operator=(NamePattern&&) noexcept = default;

bool NamePattern::isValid() const {
    return _linear != nullptr || _bounded != nullptr;
}

bool NamePattern::isBounded() const {
    return _bounded != nullptr;
}

NamePattern::Match NamePattern::matchWhole(const std::string& name) const {
    if (_linear != nullptr)
        return RE2::FullMatch(name, _linear->expression) ? Match::Yes : Match::No;
    if (_bounded == nullptr)
        return Match::No;
    // Each call writes into the pattern's one match data block although the method is const, so
    // calls on the same pattern must not overlap.
    const int result = pcre2_match(_bounded->code, reinterpret_cast<PCRE2_SPTR>(name.data()), name.size(), 0,
                                   0, _bounded->data, _bounded->context);
    if (result >= 0)
        return Match::Yes;
    // Hitting a limit leaves the answer unknown, so it is kept apart from No; other negative
    // results count as no match.
    if (result == PCRE2_ERROR_MATCHLIMIT || result == PCRE2_ERROR_DEPTHLIMIT ||
        result == PCRE2_ERROR_HEAPLIMIT)
        return Match::PastBound;
    return Match::No;
}

} // namespace gx
