/*
 * Checks Value, a holder of one kind of data at a time: how its numbers, strings and containers
 * read as other kinds, how copies, moves and assignments treat what it owns, and how it prints
 * itself. Conversions are listed in a table and run through the same set of accessors. The
 * container tests change one value and then look at another, or at the shared null containers, to
 * prove that nothing is shared by mistake.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

#include "base/Value.h"

using gx::Value;
using gx::ValueMap;
using gx::ValueVector;
using Type = gx::Value::Type;

namespace {

// One row of the table: a value and what its accessors must return. There is no float column,
// because that result is derived from asDouble.
struct Conversion {
    const char* name;
    Value value;
    unsigned char asByte;
    int asInt;
    unsigned int asUnsigned;
    double asDouble;
    bool asBool;
    std::string asString;
};

} // namespace

TEST(ValueTest, ConversionTable) {
    // The byte column keeps the low eight bits of the integer: 300 - 256 is 44, and -3 becomes
    // 253. Negative kinds differ for unsigned: int -1 wraps to 4294967295, while float -3.9 gives
    // 0. Among the strings just the exact texts "0" and "false" are false; "00", "no", "False" and
    // even the empty string are true. "4294967296" does not fit 32 bits and reads as integer 0,
    // but as a double it keeps its value.
    const Conversion table[] = {
        {"none", Value(), 0, 0, 0u, 0.0, false, ""},
        {"byte", Value(static_cast<unsigned char>(65)), 65, 65, 65u, 65.0, true, "A"},
        {"int 300", Value(300), 44, 300, 300u, 300.0, true, "300"},
        {"int -1", Value(-1), 255, -1, 4294967295u, -1.0, true, "-1"},
        {"unsigned max", Value(4294967295u), 255, -1, 4294967295u, 4294967295.0, true, "4294967295"},
        {"float 3.9", Value(3.9f), 3, 3, 3u, static_cast<double>(3.9f), true, "3.9000001"},
        {"float -3.9", Value(-3.9f), 253, -3, 0u, static_cast<double>(-3.9f), true, "-3.9000001"},
        {"float 1.5", Value(1.5f), 1, 1, 1u, 1.5, true, "1.5000000"},
        {"float zero", Value(0.0f), 0, 0, 0u, 0.0, false, "0.0000000"},
        {"double 1.5", Value(1.5), 1, 1, 1u, 1.5, true, "1.5000000000000000"},
        {"double -2.75", Value(-2.75), 254, -2, 0u, -2.75, true, "-2.7500000000000000"},
        {"bool true", Value(true), 1, 1, 1u, 1.0, true, "true"},
        {"bool false", Value(false), 0, 0, 0u, 0.0, false, "false"},
        {"string 12abc", Value("12abc"), 12, 12, 12u, 12.0, true, "12abc"},
        {"string abc", Value("abc"), 0, 0, 0u, 0.0, true, "abc"},
        {"string 300", Value("300"), 44, 300, 300u, 300.0, true, "300"},
        {"string 0", Value("0"), 0, 0, 0u, 0.0, false, "0"},
        {"string false", Value("false"), 0, 0, 0u, 0.0, false, "false"},
        {"string False", Value("False"), 0, 0, 0u, 0.0, true, "False"},
        {"string FALSE", Value("FALSE"), 0, 0, 0u, 0.0, true, "FALSE"},
        {"string 00", Value("00"), 0, 0, 0u, 0.0, true, "00"},
        {"string no", Value("no"), 0, 0, 0u, 0.0, true, "no"},
        {"string space 0", Value(" 0"), 0, 0, 0u, 0.0, true, " 0"},
        {"string empty", Value(""), 0, 0, 0u, 0.0, true, ""},
        {"null C string", Value(static_cast<const char*>(nullptr)), 0, 0, 0u, 0.0, true, ""},
        {"string 4294967296", Value("4294967296"), 0, 0, 0u, 4294967296.0, true, "4294967296"},
        {"vector", Value(ValueVector{Value(1)}), 0, 0, 0u, 0.0, false, ""},
        {"map", Value(ValueMap{{"k", Value(1)}}), 0, 0, 0u, 0.0, false, ""},
        {"int key map", Value(gx::ValueMapIntKey{{1, Value(1)}}), 0, 0, 0u, 0.0, false, ""},
    };
    for (const Conversion& c : table) {
        // Adds the row's name to a failure message, since the checks below are the same for all
        // rows.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.asByte(), c.asByte);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_EQ(c.value.asUnsignedInt(), c.asUnsigned);
        EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_FLOAT_EQ(c.value.asFloat(), static_cast<float>(c.asDouble));
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(ValueTest, StringsReadAsNumbersKeepSevenDecimalsAndTheExponent) {
    // Digits are cut after the seventh decimal before the exponent is applied: 12.3456789012E+2
    // becomes 12.3456789 times 100, which is 1234.56789.
    const struct {
        const char* text;
        double expected;
    } table[] = {
        {"0.123456789", 0.1234567}, {"3.14159265358979", 3.1415926}, {"1.0000000000000001e-05", 1e-05},
        {"-2.5e3", -2500.0},        {"6.02214076e23", 6.0221407e23}, {"12.3456789012E+2", 1234.56789},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(Value(c.text).asDouble(), c.expected);
        EXPECT_FLOAT_EQ(Value(c.text).asFloat(), static_cast<float>(c.expected));
    }
}

namespace {
// Decimal comma and digit grouping, as many locales have.
struct CommaNumbers : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds the byte 3, meaning groups of three digits. Text written under this locale
    // would show 1234567 as 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};
} // namespace

TEST(ValueTest, NumbersIgnoreTheProcessLocale) {
    // The locale object takes over the facet, so it needs no delete. A locale built from a custom
    // facet has no name and need not reach the C library, so number parsing is tested separately
    // below with setlocale.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaNumbers));
    EXPECT_EQ(Value(2.5f).asString(), "2.5000000");
    EXPECT_EQ(Value(1234567).asString(), "1234567");
    EXPECT_EQ(Value(4000000000u).asString(), "4000000000");
    std::locale::global(previous);

    // The C library's number parsing, when the machine has a comma-decimal locale.
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the text behind the returned
    // pointer.
    std::string saved = current != nullptr ? current : "C";
    // The second name is tried when the first is not installed. If both fail, the locale has not
    // changed and there is nothing to restore before returning.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr &&
        std::setlocale(LC_NUMERIC, "fr_FR.UTF-8") == nullptr) {
        return;
    }
    EXPECT_DOUBLE_EQ(Value("2.5").asDouble(), 2.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(ValueTest, CopiesAreDeepAndAssignmentsSwitchKinds) {
    Value original(ValueMap{{"list", Value(ValueVector{Value(1), Value("two")})}});
    Value copy(original);
    // The change is made two levels down, in a vector inside the map. A copy that shared its inner
    // containers would make the original's list grow to 3 as well.
    copy.asValueMap()["list"].asValueVector().push_back(Value(3));
    EXPECT_EQ(original.asValueMap().at("list").asValueVector().size(), 2u);
    EXPECT_EQ(copy.asValueMap().at("list").asValueVector().size(), 3u);

    // Self-assignment in both forms changes nothing.
    Value& self = copy;
    copy = self;
    EXPECT_EQ(copy.asValueMap().at("list").asValueVector().size(), 3u);
    copy = std::move(self);
    EXPECT_EQ(copy.getType(), Type::MAP);

    // A held map is freed when an integer is assigned (the sanitizer checks the freeing).
    copy = 5;
    EXPECT_EQ(copy.getType(), Type::INTEGER);
    EXPECT_EQ(copy.asInt(), 5);
    copy = "text";
    EXPECT_EQ(copy.getType(), Type::STRING);
    copy = static_cast<const char*>(nullptr);
    EXPECT_EQ(copy.asString(), "");
    copy = 2.5f;
    EXPECT_EQ(copy.getType(), Type::FLOAT);
    copy = true;
    EXPECT_EQ(copy.getType(), Type::BOOLEAN);
}

TEST(ValueTest, AssigningAPartOfItselfIsSafe) {
    Value tree(ValueMap{{"child", Value(ValueMap{{"leaf", Value(7)}})}});
    // The source lives inside the map that the target is about to drop. The new contents have to
    // be secured before the old map is freed, or the assignment would read freed memory.
    tree = tree.asValueMap()["child"];
    ASSERT_EQ(tree.getType(), Type::MAP);
    EXPECT_EQ(tree.asValueMap().at("leaf").asInt(), 7);

    // The same with a move: the leaf is taken out of the map that holds it, and that map goes away
    // in the same assignment.
    tree = std::move(tree.asValueMap()["leaf"]);
    EXPECT_EQ(tree.getType(), Type::INTEGER);
    EXPECT_EQ(tree.asInt(), 7);

    Value list(ValueVector{Value("first")});
    list = list.asValueVector()[0].asString();
    EXPECT_EQ(list.asString(), "first");
}

TEST(ValueTest, MovesLeaveSourcesEmpty) {
    Value source("text");
    Value target(std::move(source));
    // A moved-from Value is defined to be NONE, so reading it here is intended.
    EXPECT_EQ(source.getType(), Type::NONE);
    EXPECT_EQ(target.asString(), "text");

    ValueMap map{{"a", Value(1)}};
    Value fromMap(std::move(map));
    // The caller's map has been emptied into the Value, not copied.
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(fromMap.asValueMap().size(), 1u);
}

TEST(ValueTest, ContainerAccessOnAnotherKindGivesEmptyContainers) {
    const Value number(3);
    // Comparing addresses shows that the const accessors hand out the shared null containers
    // themselves when the kind does not match.
    EXPECT_EQ(&number.asValueVector(), &gx::ValueVectorNull);
    EXPECT_EQ(&number.asValueMap(), &gx::ValueMapNull);
    EXPECT_EQ(&number.asIntKeyMap(), &gx::ValueMapIntKeyNull);

    // Writing through the writable forms never reaches the shared constants.
    Value text("abc");
    // These writes are lost on purpose: they do not turn text into a container, and the next read
    // of its map is empty again. Code that wants to fill a container must first assign one.
    text.asValueMap()["x"] = Value(1);
    text.asValueVector().push_back(Value(2));
    text.asIntKeyMap()[1] = Value(3);
    EXPECT_TRUE(gx::ValueMapNull.empty());
    EXPECT_TRUE(gx::ValueVectorNull.empty());
    EXPECT_TRUE(gx::ValueMapIntKeyNull.empty());
    EXPECT_TRUE(text.asValueMap().empty());
    EXPECT_EQ(text.asString(), "abc");
    EXPECT_EQ(Value::Null.getType(), Type::NONE);
}

TEST(ValueTest, Descriptions) {
    EXPECT_EQ(Value(7).getDescription(), "\n7\n");
    EXPECT_EQ(Value().getDescription(), "\n\n");
    EXPECT_EQ(Value(ValueMap()).getDescription(), "\n{\n}\n");
    // A container starts on a new line after its key, and its brackets stand at the depth of that
    // key. The inner vector is therefore indented by one tab and its element by two.
    EXPECT_EQ(Value(ValueVector{Value(1), Value(ValueVector{Value(2)})}).getDescription(),
              "\n[\n\t0: 1\n\t1: \n\t[\n\t\t0: 2\n\t]\n]\n");
    // The maps in this test have at most one entry, so the expected text does not depend on the
    // order of keys.
    EXPECT_EQ(Value(ValueMap{{"k", Value(gx::ValueMapIntKey{{3, Value(true)}})}}).getDescription(),
              "\n{\n\tk: \n\t{\n\t\t3: true\n\t}\n}\n");
}
