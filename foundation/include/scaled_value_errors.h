#pragma once

namespace gui::scaled {

// Texts of the std::range_error that an out-of-range assignment throws; the
// integer, unsigned, float, double and totaliser values all use them, each
// naming the type of the assignment's argument.
inline constexpr const char* kRangeErrorString =
    "CPropertyIntValue::operator = (CString rhs) -- Invalid index or empty map";
inline constexpr const char* kRangeErrorInt = "CPropertyIntValue::operator = (int rhs) -- Invalid index or empty map";
inline constexpr const char* kRangeErrorFloat =
    "CPropertyIntValue::operator = (float rhs) -- Invalid index or empty map";
inline constexpr const char* kRangeErrorDouble =
    "CPropertyIntValue::operator = (double rhs) -- Invalid index or empty map";
inline constexpr const char* kRangeErrorTime =
    "CPropertyIntValue::operator = (CTime rhs) -- Invalid index or empty map";
inline constexpr const char* kRangeErrorDWord =
    "CPropertyIntValue::operator = (DWORD rhs) -- Invalid index or empty map";
inline constexpr const char* kRangeErrorInt64 =
    "CPropertyIntValue::operator = (__int64 rhs) -- Invalid index or empty map";

// Thrown by the double-precision values when the scale factor is 0.
inline constexpr const char* kZeroScaleError =
    "CPropertyDoubleValue::unscaleValue() -- Can not devide by zero scale factor";

} // namespace gui::scaled
