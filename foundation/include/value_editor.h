#pragma once

namespace gui {

/// The editor a value asks for when its cell is edited in a dialog; the
/// views give each kind its dialog.
enum class ValueEditor {
    /// A list of the value's items.
    List,
    /// A list of "0" and "1".
    Bit,
    /// A date and time of day.
    Date,
    /// A day and a month.
    SettlingDate,
    /// A line of text.
    Text,
    /// The bits of a whole number, one box each.
    BitVector,
    /// A number of minutes as hours and minutes.
    HourMinutes,
    /// The number editor, filled with a signed whole number and its limits.
    SignedNumber,
    /// The number editor, filled with an unsigned whole number and its limits.
    UnsignedNumber,
    /// The number editor, filled with a single-precision number, its
    /// precision and its limits.
    SingleNumber,
    /// The number editor, filled with a double-precision number, its
    /// precision and its limits.
    DoubleNumber,
    /// The number editor, filled with a total and its limits (no precision).
    TotalNumber,
    /// The number editor with nothing of the value filled in.
    PlainNumber,
};

} // namespace gui
