#pragma once

#include <string>
#include <vector>

#include "enum_item.h"

namespace persona {

/// One "[#ID]" block of a device description, exactly as read.
///
/// Every text holds the key's value trimmed at both ends and nothing else:
/// no number is checked or converted here. An empty text means the key was
/// not given. The persona build turns a block into a parameter.
struct CParameterBlock {
    /// The block header with every '[', ']' and '#' removed: "[#0100] x"
    /// gives "0100 x". Readers take the number at the start of it.
    std::string id;
    std::string modbusRegister; ///< "register": "4:1" (table:number) or "300"
    std::string numberOfRegs;   ///< "numberofregs"
    std::string access;         ///< "access": "r", "rw", "w" or "n"
    std::string datatype;       ///< "datatype": "uint16", "float32", "SettlingDate", ...
    std::string format;         ///< "format": "binary" or anything else
    std::string group;          ///< "group" with every 'g' removed ("g3" gives "3")
    std::string hide;           ///< "hide": "true" hides the parameter
    std::string scaleFactor;    ///< "scalefactor"
    std::string offset;         ///< "offset"
    std::string defaultValue;   ///< "default"
    /// "min": a number, "#" and a parameter ID, or "-". A "-" that came
    /// after "datatype" has already been replaced by the type's own limit
    /// (see defaultMinForDatatype); one that came before stays "-".
    std::string min;
    std::string max;                  ///< "max": as "min", with defaultMaxForDatatype
    std::string unit;                 ///< "unit": a text, or "#" and a parameter ID
    std::vector<std::string> names;   ///< "name" items, one per locale, in file order
    std::vector<std::string> texts;   ///< "text" items (descriptions), one per locale
    std::vector<CEnumItem> enumItems; ///< "enum" items, in file order

    bool operator==(const CParameterBlock&) const = default;

    /// Build order of parameters: the ID's leading decimal number n gives the
    /// key n when n < 10000 and n - 30000 otherwise, so device-dependent limit
    /// parameters (10000..19999, then 20000..29999) come before the others.
    /// Use with a stable sort: blocks with equal keys keep their file order.
    bool operator<(const CParameterBlock& other) const;

    /// The sort key of operator<.
    int sortKey() const;

    /// The leading decimal number of the ID (0 when there is none).
    int idNumber() const;
    /// The ID as the parameter made from the block shows it: idNumber() in
    /// decimal, so "0100 x" gives "100".
    std::string decimalId() const;
};

} // namespace persona
