#pragma once

#include <limits>
#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>

#include "iproperty_value.h"
#include "scaled_number.h"

namespace foundation_test {

/// The float and double values as their tests build them: a constant link,
/// a plain value, a value whose limits, scale and offset are constant links,
/// and a value loaded from a record with the given limits. Every value shows
/// three decimals in the classic locale.
template <class Value, class Number>
struct FloatingValues {
    static_assert(std::is_floating_point_v<Number>);

    static std::shared_ptr<gui::IPropertyValue> constant(Number value)
    {
        return std::make_shared<Value>(value, std::locale::classic(), 3, Number{1});
    }

    static Value plain(Number value, Number scaleConstant = Number{1})
    {
        return Value(value, std::locale::classic(), 3, scaleConstant);
    }

    static Value linked(Number raw, Number scale, Number offset)
    {
        constexpr Number kMax = std::numeric_limits<Number>::max();
        return Value(raw, constant(-kMax), constant(kMax), constant(scale), constant(offset), 3,
                     std::locale::classic());
    }

    static Value limited(Number minimum, Number maximum)
    {
        Value value;
        std::istringstream in("0\t0\t1\t3\t" + recordText(maximum) + "\t" + recordText(minimum) +
                              "\t0\tnull\tnull\tnull\tnull\t");
        value.load(in, std::locale::classic());
        return value;
    }

private:
    static std::string recordText(Number number)
    {
        if constexpr (std::is_same_v<Number, float>)
            return gui::scaled::formatRecordFloat(number);
        else
            return gui::scaled::formatRecordDouble(number);
    }
};

} // namespace foundation_test
