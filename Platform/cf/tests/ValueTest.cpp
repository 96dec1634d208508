/*
 * Pins down how a value answers typed questions, how the mutable builders hand out frozen values,
 * and when two values are equal. Callers lean on these rules: a view of the wrong type is empty,
 * and a missing key or index gives the null value.
 */
#include "cf/Value.h"

#include <gtest/gtest.h>

using cf::Type;
using cf::Value;

TEST(Value, TypedViewsMatchOnlyTheirType) {
    Value s = Value::string("abc");
    EXPECT_EQ(s.type(), Type::String);
    ASSERT_NE(s.asString(), nullptr);
    EXPECT_EQ(*s.asString(), "abc");
    EXPECT_FALSE(s.asInteger());
    EXPECT_FALSE(s.asBoolean());
    EXPECT_EQ(s.asDictionary(), nullptr);

    Value n = Value::real(2.75);
    EXPECT_TRUE(n.isRealNumber());
    // Asking a real number for an integer drops the fraction, so 2.75 gives 2.
    EXPECT_EQ(*n.asInteger(), 2);
    EXPECT_EQ(*Value::integer(-3).asReal(), -3.0);
    EXPECT_TRUE(Value().isNull());
    EXPECT_EQ(Value().type(), Type::Null);
}

TEST(Value, BuildersFreezeACopy) {
    cf::MutableDictionary d;
    d.set("a", Value::integer(1));
    Value frozen = d.build();
    d.set("a", Value::integer(2));
    d.set("b", Value::boolean(true));
    EXPECT_EQ(*frozen.get("a").asInteger(), 1);
    EXPECT_TRUE(frozen.get("b").isNull());
    EXPECT_EQ(d.count(), 2u);
    d.set("b", Value());  // setting null removes
    EXPECT_FALSE(d.contains("b"));

    cf::MutableArray a(Value::array({Value::string("x")}));
    a.append(Value::string("z"));
    // Inserting at 1 moves "z" to index 2, giving x, y, z.
    a.insert(1, Value::string("y"));
    a.remove(7);  // out of range: nothing
    Value arr = a.build();
    ASSERT_EQ(arr.count(), 3u);
    EXPECT_EQ(*arr.at(1).asString(), "y");
    EXPECT_TRUE(arr.at(3).isNull());
}

TEST(Value, EqualityComparesContents) {
    Value a = Value::dictionary({{"k", Value::array({Value::integer(1), Value::string("s")})}});
    Value b = Value::dictionary({{"k", Value::array({Value::integer(1), Value::string("s")})}});
    EXPECT_EQ(a, b);
    // Numbers compare by value across integer and real, whereas a string and a URL of the same
    // text stay different.
    EXPECT_EQ(Value::integer(2), Value::real(2.0));
    EXPECT_FALSE(Value::string("1") == Value::integer(1));
    EXPECT_FALSE(Value::string("u") == Value::url("u"));
}
