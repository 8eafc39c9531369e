/*
 * Checks that equal texts and equal constant links become one shared object while a sharing scope
 * is alive, and stay separate objects otherwise. Scopes nest, and sharing ends with the outermost
 * one, but objects already handed out live on with their holders. Values that share texts must
 * still change independently of each other.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "property_int_value.h"
#include "property_string_value.h"
#include "sharing_scope.h"

namespace gui {
namespace {

// Builds a new object on every call, so two equal pointers in the tests can only come from
// sharing.
CStringTexts unitTexts()
{
    return CStringTexts{"", {persona::CLocaleString("English", "m3/h"), persona::CLocaleString("German", "m3/h")}};
}

TEST(SharingScope, EqualTextsAreOneObjectOnlyWhileAScopeLives)
{
    EXPECT_NE(shareTexts(unitTexts()), shareTexts(unitTexts()));
    EXPECT_FALSE(isSharing());
    // Declared outside the block so that it still holds the texts after the scope has ended.
    SharedStringTexts first;
    {
        const CSharingScope outer;
        first = shareTexts(unitTexts());
        {
            const CSharingScope inner;
            EXPECT_EQ(shareTexts(unitTexts()), first) << "an inner scope uses the outer one's texts";
            EXPECT_EQ(shareString("\\root\\Project\\Meter 1"), shareString("\\root\\Project\\Meter 1"));
        }
        // The end of the inner scope must not end the sharing that the outer one started.
        EXPECT_TRUE(isSharing());
        EXPECT_EQ(shareTexts(unitTexts()), first);
        EXPECT_NE(shareTexts(CStringTexts{"m3/h", unitTexts().texts}), first) << "the default text counts";
    }
    EXPECT_FALSE(isSharing());
    // The old texts are still alive in first, but a lookup without a scope no longer finds them.
    EXPECT_NE(shareTexts(unitTexts()), first);
    EXPECT_EQ(*first, unitTexts()) << "the texts outlive the scope with their holders";
}

TEST(SharingScope, ValuesSharingTextsChangeApart)
{
    const CSharingScope scope;
    CPropertyStringValue first(unitTexts().texts, 0, 16);
    CPropertyStringValue second(unitTexts().texts, 0, 16);
    // Without this the checks below would prove nothing, since separate texts cannot affect each
    // other.
    ASSERT_EQ(&first.getTexts(), &second.getTexts());
    first = std::string("l/s");
    first.setDefault(std::string("none"));
    EXPECT_EQ(static_cast<std::string>(first), "l/s");
    EXPECT_EQ(static_cast<std::string>(second), "m3/h");
    EXPECT_EQ(second.getDefaultText(), "");
}

// A TAB in a text leaves a blank in the record and in the value, and the
// other holders of the texts keep theirs.
TEST(SharingScope, StoringATextWithATabBlanksOnlyThatValue)
{
    const CSharingScope scope;
    CPropertyStringValue tabbed("a\tb", 0, 16);
    // Holds equal texts in the same scope, so it would show the blank too if store() changed a
    // shared object in place.
    CPropertyStringValue twin("a\tb", 0, 16);
    std::ostringstream os;
    tabbed.store(os, std::locale::classic());
    EXPECT_EQ(os.str(), "CPropertyStringValue\t1\tEnglish\ta b\ta b\t");
    EXPECT_EQ(static_cast<std::string>(tabbed), "a b");
    EXPECT_EQ(static_cast<std::string>(twin), "a\tb");
}

TEST(SharingScope, ConstantLinksAreSharedByRecordText)
{
    auto one = std::make_shared<CPropertyIntValue>(1);
    auto other = std::make_shared<CPropertyIntValue>(1);
    EXPECT_EQ(shareConstantLink("CPropertyIntValue\t1\t", one), one) << "outside a scope each keeps its own";
    const CSharingScope scope;
    EXPECT_EQ(shareConstantLink("CPropertyIntValue\t1\t", one), one);
    EXPECT_EQ(shareConstantLink("CPropertyIntValue\t1\t", other), one);
    // The text passed in is the key, not the link's own value: other holds 1, but under the text
    // for 2 it is the first entry and comes back itself.
    EXPECT_EQ(shareConstantLink("CPropertyIntValue\t2\t", other), other);
}

} // namespace
} // namespace gui
