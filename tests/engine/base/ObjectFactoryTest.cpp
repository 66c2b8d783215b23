/*
 * Checks that building a TInfo is itself the registration of a class name, and that getTypeInfo
 * finds the record by that name. The factory is one shared instance and keeps its records between
 * tests, so the two tests use different names.
 */
#include <gtest/gtest.h>

#include "base/ObjectFactory.h"
#include "base/Ref.h"

using gx::ObjectFactory;

namespace {

class Thing : public gx::Ref {};
gx::Ref* makeThing() {
    return new Thing();
}
gx::Ref* makeOther() {
    return nullptr;
}

// Registered before main, as the widget classes do.
const ObjectFactory::TInfo s_registered("ObjectFactoryTestThing", &makeThing);

} // namespace

TEST(ObjectFactoryTest, TheFirstRegistrationOfANameStays) {
    const ObjectFactory::TInfo* info = ObjectFactory::getInstance()->getTypeInfo("ObjectFactoryTestThing");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->_fun, &makeThing);
    EXPECT_FALSE(info->_func);

    // Tries to put makeOther under a name already taken; the lookup below must still give
    // makeThing.
    ObjectFactory::TInfo second("ObjectFactoryTestThing", &makeOther);
    EXPECT_EQ(ObjectFactory::getInstance()->getTypeInfo("ObjectFactoryTestThing")->_fun, &makeThing);
    EXPECT_EQ(ObjectFactory::getInstance(), ObjectFactory::getInstance());
    EXPECT_EQ(ObjectFactory::getInstance()->getTypeInfo("NeverRegistered"), nullptr);
}

TEST(ObjectFactoryTest, ARecordKeepsItsCopyRegisteredAfterItIsGone) {
    {
        ObjectFactory::TInfo scoped("ObjectFactoryTestScoped", &makeOther);
        EXPECT_EQ(scoped._class, "ObjectFactoryTestScoped");
    }
    // The local record is destroyed by now, so info has to point to storage that outlives it.
    const ObjectFactory::TInfo* info = ObjectFactory::getInstance()->getTypeInfo("ObjectFactoryTestScoped");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->_class, "ObjectFactoryTestScoped");
    EXPECT_EQ(info->_fun, &makeOther);
}
