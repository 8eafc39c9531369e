#pragma once

#include <cstdint>
#include <locale>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "parameter.h"
#include "parameter_block.h"
#include "value_links.h"

namespace persona {

/// Turns the parameter blocks of one description, in build order, into
/// parameters. Remembers every parameter it made by its "ID" text, so that a
/// block's "#ID" references (scale, offset, limits, unit) can link to it; the
/// first parameter of an ID stays the one found.
///
/// The builder does not own the parameters: whoever receives them must keep
/// them alive while the builder is used, and the links they hold refer to
/// each other only through lifetime-checked parameter links.
class CParameterBlockBuilder {
public:
    /// `locales`: the description's locale names; every parameter gets one
    /// name and one description per locale. `loc`: the locale the values
    /// made for floating and date kinds get (the application locale).
    CParameterBlockBuilder(std::vector<std::string> locales, std::locale loc);

    /// The parameter of one block, or none when the block's access or data
    /// type keyword is not valid or its register lies outside 0..465536.
    /// Throws when the block cannot be made (for example an integer limit
    /// "#ID" that names no parameter made earlier). The parameter is not
    /// remembered until remember() is called.
    std::unique_ptr<gui::CParameter> makeParameter(const CParameterBlock& block);

    /// Enters `parameter` under its "ID" text, unless that ID is known.
    void remember(gui::CParameter& parameter);

    /// What one block gave: a parameter, nothing (an invalid block), or a
    /// failure (makeParameter threw).
    struct Built {
        std::unique_ptr<gui::CParameter> parameter;
        bool failed = false;
    };

    /// The parameters of all `blocks`, one result per block in their order,
    /// each remembered. A "#ID" link binds to the parameter of that ID
    /// wherever its block stands: a block whose links name IDs of blocks not
    /// yet made waits until they are made (blocks whose links go round in a
    /// circle are made in order, the first with the link still unbound). A
    /// link to an ID that no block makes a parameter of stays unbound, as in
    /// makeParameter. Of blocks with one ID the first in order is found.
    std::vector<Built> makeParameters(const std::vector<CParameterBlock>& blocks);

    /// The IDs that a block's "#ID" fields (scale, offset, limits, unit) name.
    static std::vector<std::string> referencedIds(const CParameterBlock& block);

    /// The parameter remembered under `id`, or none.
    gui::CParameter* findParameter(const std::string& id) const;

    /// A constant or link for a limit, scale or offset given as `text` for
    /// a parameter of `dataType` (an empty text stands for `defaultText`):
    /// "#ID" links to that parameter's "Setup 1" (none when it is unknown);
    /// otherwise a constant of the type's value class. None for a date text
    /// that is not a date and for data types without constants.
    gui::CValueLinks::Link makeValue(const std::string& text, int dataType, const std::string& defaultText) const;

    /// True once a parameter with an ID in 10000..29999 was made.
    bool sawDeviceDependentLimits() const { return sawDeviceDependentLimits_; }

    /// Modbus register of a "register" text: "table:number" gives
    /// table * 100000 + number (in 64 bits, saturating), a text without ":"
    /// the number itself; each part read as a decimal integer.
    static std::int64_t parseRegister(const std::string& text);

    /// The first day of 2000 at 23:59:59 local time: the value a new date or
    /// settling-date parameter starts with.
    static gui::CTime initialDate();

private:
    gui::CValueLinks::Link linkTo(const std::string& reference) const;

    std::vector<std::string> locales_;
    std::locale locale_;
    std::map<std::string, gui::CParameter*> byId_;
    bool sawDeviceDependentLimits_ = false;
};

} // namespace persona
