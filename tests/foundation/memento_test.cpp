#include <gtest/gtest.h>

#include <sstream>

#include "imemento.h"
#include "imessage.h"

namespace {

// A class that reaches the interface's own bodies, as a call of an operation
// its class does not implement would.
class Forwarding : public gui::IMemento, public gui::IMessage {
public:
    void store(std::ostream& os, std::locale loc) override { IMemento::store(os, loc); }
    void load(std::istream& is, std::locale loc) override { IMemento::load(is, loc); }
    const std::type_info* getSender() const override { return IMessage::getSender(); }
};

TEST(Memento, AbstractOperationsThrowTheIntegerZero)
{
    Forwarding object;
    std::ostringstream out;
    std::istringstream in;
    try {
        object.store(out, std::locale::classic());
        FAIL() << "store did not throw";
    } catch (int code) {
        EXPECT_EQ(code, 0);
    }
    EXPECT_THROW(object.load(in, std::locale::classic()), int);
    EXPECT_THROW((void)object.getSender(), int);
}

} // namespace
