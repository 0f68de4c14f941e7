/*
 * Checks ParamObject as an ordered map whose values keep their type. The Put methods store a value
 * under a key, and the matching Get returns it as an optional that is empty when the key is absent
 * or holds another type. Keys stay in the order they were first put, and nested objects are held
 * as copies.
 */
#include "net/wire/ParamObject.h"

#include <gtest/gtest.h>

namespace {

TEST(ParamObject, KeepsEveryTypeApart)
{
    net::ParamObject object;
    object.PutInt("i", 7);
    object.PutFloat("f", 0.1f);
    object.PutBool("b", true);
    object.PutUtfString("s", "Queen of Spades");
    object.PutIntArray("ia", {1, 2, 3});
    object.PutFloatArray("fa", {-3.0f, 3.2f});
    net::ParamObject inner;
    inner.PutInt("id", 2);
    object.PutParamObject("o", inner);

    EXPECT_EQ(object.GetInt("i"), 7);
    EXPECT_EQ(object.GetFloat("f"), 0.1f);
    EXPECT_EQ(object.GetBool("b"), true);
    EXPECT_EQ(object.GetUtfString("s"), "Queen of Spades");
    EXPECT_EQ(object.GetIntArray("ia"), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(object.GetFloatArray("fa"), (std::vector<float>{-3.0f, 3.2f}));
    // Stops the test here if the object is absent, since the next check dereferences the optional.
    ASSERT_TRUE(object.GetParamObject("o"));
    EXPECT_EQ(object.GetParamObject("o")->GetInt("id"), 2);
}

TEST(ParamObject, MissingKeyOrOtherTypeGivesNothing)
{
    net::ParamObject object;
    object.PutFloat("score", 1.0f);
    EXPECT_FALSE(object.GetInt("score"));
    EXPECT_FALSE(object.GetInt("absent"));
    EXPECT_FALSE(object.GetParamObject("score"));
    EXPECT_FALSE(object.ContainsKey("absent"));
    EXPECT_TRUE(object.ContainsKey("score"));
}

TEST(ParamObject, KeysKeepTheOrderOfFirstPut)
{
    net::ParamObject object;
    object.PutUtfString("name", "a");
    object.PutInt("id", 1);
    // Putting an existing key again replaces both value and type but keeps its place, so "name"
    // stays ahead of "id".
    object.PutInt("name", 5);
    EXPECT_EQ(object.GetKeys(), (std::vector<std::string>{"name", "id"}));
    EXPECT_EQ(object.GetInt("name"), 5);
    EXPECT_TRUE(object.Remove("name"));
    EXPECT_FALSE(object.Remove("name"));
    EXPECT_EQ(object.GetKeys(), std::vector<std::string>{"id"});
}

TEST(ParamObject, NestedObjectsAreCopiedDeeply)
{
    net::ParamObject inner;
    inner.PutInt("x", 1);
    net::ParamObject outer;
    outer.PutParamObject("p0", inner);
    net::ParamObject copy = outer;
    // inner changes after outer and copy were made. outer must still read 1, and replacing the
    // nested object in copy must not reach outer either.
    inner.PutInt("x", 2);
    copy.PutParamObject("p0", inner);
    EXPECT_EQ(outer.GetParamObject("p0")->GetInt("x"), 1);
    EXPECT_EQ(copy.GetParamObject("p0")->GetInt("x"), 2);
    EXPECT_NE(outer, copy);
}

} // namespace
